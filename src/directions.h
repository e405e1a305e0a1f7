// directions.h - the eight slide directions, clockwise from up.
// Rows grow downward and columns to the right.
#pragma once

#include <array>
#include <cstdint>

namespace kordavin::internal {

inline constexpr std::array<std::int32_t, 8> di = {-1, -1, 0, 1, 1, 1, 0, -1};
inline constexpr std::array<std::int32_t, 8> dj = {0, 1, 1, 1, 0, -1, -1, -1};

}  // namespace kordavin::internal
