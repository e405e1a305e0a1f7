// plain_waves.h - the plain wave search, kept as the reference engine.
//
// PlainLee(s) runs the waves in their plainest form: every slide runs on to
// the wall, passing over recorded cells, which it marks '#'. Same contract as
// SweptLee (swept_lee.h: the records, their order, V) and the same answer as
// Lee (src/search/lee.h), in O(m n max(m, n)) time. Not in the program: the tests
// hold every faster engine to it on whole grids, and the benchmark times it
// side by side (bench/engines_main.cpp).
#pragma once

#include "byte_grid.h"

namespace kordavin::internal {

int PlainLee(ByteGrid& s);

}  // namespace kordavin::internal
