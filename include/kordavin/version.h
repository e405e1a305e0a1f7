// version.h - the kordavin library's version at compile time, for code
// that must tell versions apart before it runs (Version() says it at run
// time, and the two agree: CMake refuses to configure where this file and
// the project's version differ).
//
// KORDAVIN_VERSION_MAJOR changes where the library's ABI does (and with it
// the shared library's soname, libkordavin.so.MAJOR), MINOR where functions
// are added, PATCH for fixes alone (docs/abi.md).
#pragma once

#define KORDAVIN_VERSION_MAJOR 1
#define KORDAVIN_VERSION_MINOR 5
#define KORDAVIN_VERSION_PATCH 4
// MAJOR * 10000 + MINOR * 100 + PATCH, to compare: 10504 for 1.5.4.
#define KORDAVIN_VERSION_NUMBER (KORDAVIN_VERSION_MAJOR * 10000 + KORDAVIN_VERSION_MINOR * 100 + KORDAVIN_VERSION_PATCH)
