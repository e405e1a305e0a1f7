// about.h - what both programs print for --version, in the form GNU tools
// use: the name and version, the copyright, the licence, the warranty.
#pragma once

#include <string>

#ifndef KORDAVIN_VERSION
#define KORDAVIN_VERSION "unknown"
#endif

namespace kordavin::internal {

inline constexpr const char* kVersion = KORDAVIN_VERSION;

inline std::string VersionText(const char* program) {
  return std::string(program) + " " + kVersion +
         "\n"
         "Copyright (C) 2026 the kordavin developers.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace kordavin::internal
