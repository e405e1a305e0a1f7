// no_picture.cpp - DrawPicture and WriteExplorer in a build without cairo,
// libpng, fontconfig and zlib (kDrawsPictures is false): kordavin-route
// refuses --png and --html before anything runs, so reaching these is a
// fault of the program.
#include <stdexcept>

#include "draw/explorer.h"
#include "draw/picture.h"

namespace kordavin::internal {

PictureLayout DrawPicture(const Grid&, const PictureGeometry&, const std::vector<Position>&, const HeatMap*,
                          const std::string&, std::FILE*, const std::string&) {
  throw std::logic_error("DrawPicture called in a build without pictures");
}

void WriteExplorer(const Grid&, const PictureGeometry&, const HeatMap&, const ExplorerRoute&, const std::string&,
                   std::FILE*, const std::string&) {
  throw std::logic_error("WriteExplorer called in a build without pictures");
}

}  // namespace kordavin::internal
