// explorer_engine.h - the engine that lets the explorer's page edit and
// solve grids: the program's reader and search as a WebAssembly module and
// the script that loads it (src/web/engine.cpp, built by emscripten and
// built in by CMake), or nothing where the build had no emscripten.
//
// Contract: ExplorerEngine() is the same on every call; its script holds
// nothing that would end or alter a script element, and it is empty, with
// no module, where kordavin-route was built without the engine.
// Cost: O(1). Tested in headless Chromium through the pages
// (tests/browser/test_editor.py).
#pragma once

#include <span>
#include <string_view>

namespace kordavin::internal {

struct PageEngine {
  std::string_view script;              // defines KordavinEngine(options), emscripten's factory
  std::span<const unsigned char> wasm;  // the module, handed to it as options.wasmBinary
  bool present() const { return !script.empty(); }
};

PageEngine ExplorerEngine();

}  // namespace kordavin::internal
