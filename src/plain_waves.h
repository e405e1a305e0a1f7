// plain_waves.h - the plain wave search, kept as the reference engine.
//
// PlainLee(s) is the search of lee.h without swept bits: every slide runs on
// to the wall, passing over recorded cells. Same contract and results as Lee
// (the '#' records, their order, V), but O(m n max(m, n)) time. Not used by
// the program: tests compare every faster engine with it on whole grids, and
// the benchmark times it side by side (bench/plain_waves_main.cpp).
#pragma once

#include "state.h"

namespace kordavin {

int PlainLee(State& s);

}  // namespace kordavin
