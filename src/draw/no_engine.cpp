// no_engine.cpp - ExplorerEngine where kordavin-route was built without
// emscripten: no engine, so its pages show their grid and say that they
// cannot edit it. See explorer_engine.h.
#include "draw/explorer_engine.h"

namespace kordavin::internal {

PageEngine ExplorerEngine() { return {}; }

}  // namespace kordavin::internal
