// no_explorer.cpp - WriteExplorer in a build without zlib (kWritesPages is
// false): kordavin-route refuses --html before anything runs, so reaching
// it is a fault of the program.
#include <stdexcept>

#include "draw/explorer.h"

namespace kordavin::internal {

void WriteExplorer(const Grid&, const PictureGeometry&, const BlockCounts&, const ExplorerRoute&, const std::string&,
                   std::FILE*, const std::string&) {
  throw std::logic_error("WriteExplorer called in a build without pages");
}

}  // namespace kordavin::internal
