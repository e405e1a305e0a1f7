// directions.h - the eight slide directions, clockwise from up.
// Rows grow downward and columns to the right.
#pragma once

#include <array>
#include <cstdint>

namespace kordavin::internal {

enum class Direction : int { kUp, kUpRight, kRight, kDownRight, kDown, kDownLeft, kLeft, kUpLeft };

// Each direction's step in rows and columns, by its number.
inline constexpr std::array<std::int32_t, 8> di = {-1, -1, 0, 1, 1, 1, 0, -1};
inline constexpr std::array<std::int32_t, 8> dj = {0, 1, 1, 1, 0, -1, -1, -1};

// Sets of directions as bits, bit d for direction d.
inline constexpr unsigned DirectionBit(Direction d) { return 1u << static_cast<int>(d); }
inline constexpr unsigned kEveryDirection = 0xffu;
inline constexpr unsigned kAlongTheRow = DirectionBit(Direction::kRight) | DirectionBit(Direction::kLeft);

}  // namespace kordavin::internal
