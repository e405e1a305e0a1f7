// no_picture.cpp - DrawPicture in a build without cairo, libpng and
// fontconfig (kDrawsPictures is false): kordavin-route refuses --png before
// anything runs, so reaching it is a fault of the program.
#include <stdexcept>

#include "draw/picture.h"

namespace kordavin::internal {

PictureLayout DrawPicture(const Grid&, const PictureGeometry&, const std::vector<Position>&, const BlockCounts*,
                          const std::string&, std::FILE*, const std::string&) {
  throw std::logic_error("DrawPicture called in a build without pictures");
}

}  // namespace kordavin::internal
