// plain_waves.h - the plain wave search, kept as the reference engine.
//
// PlainLee(s) runs the waves in their plainest form: every slide runs on to
// the wall, passing over recorded cells, which it marks '#'. Same contract as
// SweptLee (swept_lee.h: the records, their order, V) and the same answer as
// Lee (src/search/lee.h), in O(m n max(m, n)) time. Not in the program: the tests
// hold every faster engine to it on whole grids, and the benchmark times it
// side by side (bench/engines_main.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "byte_grid.h"

namespace kordavin::internal {

int PlainLee(ByteGrid& s);

// The plain waves run to their end, with no goal: m * n slide counts in row
// order, 0 for the first row, 1 + the wave that recorded a cell, -1 for a
// cell never recorded. The search that the library's SlideCounts is held to.
// Reads s.m, s.n and s.a only (a as read: '1', '#' and the rest).
std::vector<std::int32_t> PlainCounts(const ByteGrid& s);

}  // namespace kordavin::internal
