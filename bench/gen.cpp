// gen.cpp - writes a benchmark instance to stdout: gen KIND M N SEED [P].
//
// Deterministic: the same arguments give the same bytes on every machine
// (a splitmix64 stream, no library distributions). Families, each for what
// it stresses:
//   open        every cell open: answered in wave 0.
//   random P    each cell blocked with probability P: many waves, short slides.
//   hashes P    like random, but 3 of 4 open cells are '#': slides pass over
//               long runs of cells that are never stopping places.
//   serpentine  open rows between blocked rows that each have one gap, at
//               alternating ends: one wave per corridor, long slides over
//               recorded cells (the plain waves' worst case). Solvable.
//   maze        a depth-first maze of one-cell corridors: many waves with
//               tiny fronts. Solvable (entrance at (0, 1), exit in the last row).
//   spiral      one corridor winding inward from the top-left corner, the last
//               row blocked: long and few slides, the whole spiral searched,
//               then "NO SOLUTION".
//   vserpentine the serpentine turned on its side: one-cell corridors down
//               the even columns (rows 2 .. M-2), each odd column a wall with
//               one gap, alternating near the bottom and near the top; the
//               first row reaches only corridor 0, through (1, 0); the last
//               row is open only under the last corridor. Each wave's front
//               is one column, tall and one word wide. Solvable for M >= 5.
//   vserpentine-hashes  the same with every corridor cell '#' except in
//               every third row and next to the gaps: tall fronts that slides
//               cross over '#' cells. Solvable for M >= 5.
//   comb        corridors down every third column, wall columns between them
//               with one gap as above, and a one-cell pocket off every other
//               corridor cell, half of the pockets '#': scattered short
//               diagonal gains beside tall fronts. Solvable for M >= 5.
//   zigzag      a one-cell path that turns every cell or two: bands of two
//               columns (a wall column between bands), down one band and up
//               the next, each band a staircase whose slides go one or two
//               cells; the first row reaches only the first band, through
//               (1, 0), and the last row only the end of the last. Every
//               wave holds one or two cells: many tiny waves. Solvable for
//               M >= 6 and N >= 2.
//   diagonals   a one-cell path whose every slide is diagonal and one or two
//               cells long: bands of three columns (a wall column between
//               bands), down one band and up the next, the path stepping a
//               column left or right on every row at seeded turns; the bands
//               meet through a cell of the wall column in the row above or
//               below them, the first row reaches only the first band,
//               through (1, 0) and (2, 1), and the last row only the end of
//               the last. Every wave holds one or two cells, and its slides
//               run along the two diagonals. Solvable for M >= 8 and N >= 6.
//   vwalls      open strips three cells wide between wall columns, rows
//               2 .. M-2, each wall with one to three doors at seeded rows;
//               the first row reaches only the first strip, through (1, 0),
//               and the last row only the last strip. Fronts are tall and a
//               few cells wide, and the doors make each wave's shape differ.
//               Solvable for M >= 5.
//   rooms       rooms of 100 x 100 cells, walls one cell thick, two doors in
//               each wall between two rooms at seeded places (rooms cut short
//               by the edge: those that fall within): wide fronts that meet
//               closed walls. Solvable.
// Cost: O(M N) time; the maze needs about 5 bytes per maze cell.
// Tested by tests/families_test.cpp (determinism, designed solvability, and
// every engine's answer on each family).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct SplitMix {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // True with probability p (p in [0, 1]).
  bool Chance(double p) { return static_cast<double>(Next() >> 11) < p * static_cast<double>(std::uint64_t{1} << 53); }
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "gen: %s\nusage: gen KIND M N SEED [P]\n"
               "  KIND: open | random | hashes | serpentine | maze | spiral | vserpentine |\n"
               "        vserpentine-hashes | comb | zigzag | diagonals | vwalls |\n"
               "        rooms\n",
               why);
  std::exit(2);
}

// The whole grid in memory, written at the end: simple, and every family fits.
struct Grid {
  long m, n;
  std::vector<char> cells;
  Grid(long rows, long cols, char fill) : m(rows), n(cols), cells(static_cast<std::size_t>(rows * cols), fill) {}
  char& at(long i, long j) { return cells[static_cast<std::size_t>(i * n + j)]; }
  void Write() const {
    std::printf("%ld %ld\n", m, n);
    std::string row;
    for (long i = 0; i < m; ++i) {
      row.assign(cells.begin() + i * n, cells.begin() + (i + 1) * n);
      row += '\n';
      std::fwrite(row.data(), 1, row.size(), stdout);
    }
  }
};

void Random(Grid& g, SplitMix& rng, double p, double hashed) {
  for (char& c : g.cells) {
    if (rng.Chance(p)) c = '1';
    else if (hashed > 0 && rng.Chance(hashed)) c = '#';
    else c = '0';
  }
}

void Serpentine(Grid& g) {
  for (long i = 1; i < g.m - 1; i += 2) {
    for (long j = 0; j < g.n; ++j) g.at(i, j) = '1';
    g.at(i, (i / 2) % 2 == 0 ? g.n - 1 : 0) = '0';
  }
}

// Maze cells sit at odd (row, column); a depth-first walk opens the wall
// between each cell and the neighbour it first visits.
void Maze(Grid& g, SplitMix& rng) {
  const long R = (g.m - 1) / 2, C = (g.n - 1) / 2;
  if (R < 1 || C < 1) Usage("maze needs M >= 3 and N >= 3");
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(R * C), 0);
  std::vector<std::uint32_t> stack = {0};
  seen[0] = 1;
  g.at(1, 1) = '0';
  const long dr[4] = {-1, 0, 1, 0}, dc[4] = {0, 1, 0, -1};
  while (!stack.empty()) {
    const long cell = stack.back(), r = cell / C, c = cell % C;
    long options[4], count = 0;
    for (int d = 0; d < 4; ++d) {
      const long nr = r + dr[d], nc = c + dc[d];
      if (nr >= 0 && nr < R && nc >= 0 && nc < C && !seen[static_cast<std::size_t>(nr * C + nc)]) {
        options[count++] = d;
      }
    }
    if (count == 0) {
      stack.pop_back();
      continue;
    }
    const long d = options[rng.Next() % static_cast<std::uint64_t>(count)];
    const long nr = r + dr[d], nc = c + dc[d];
    seen[static_cast<std::size_t>(nr * C + nc)] = 1;
    g.at(2 * r + 1 + dr[d], 2 * c + 1 + dc[d]) = '0';
    g.at(2 * nr + 1, 2 * nc + 1) = '0';
    stack.push_back(static_cast<std::uint32_t>(nr * C + nc));
  }
  g.at(0, 1) = '0';                                             // entrance
  for (long i = 2 * R; i < g.m; ++i) g.at(i, 2 * C - 1) = '0';  // exit
}

// A turtle carves the corridor, turning clockwise whenever the next cell
// would touch the corridor carved before (keeping a wall between turns);
// the last row stays blocked.
void Spiral(Grid& g) {
  const long rows = g.m - 1;  // the corridor keeps off the last row
  if (rows < 1) return;
  auto carved = [&](long i, long j) { return i >= 0 && i < rows && j >= 0 && j < g.n && g.at(i, j) == '0'; };
  auto inside = [&](long i, long j) { return i >= 0 && i < rows && j >= 0 && j < g.n; };
  const long di[4] = {0, 1, 0, -1}, dj[4] = {1, 0, -1, 0};
  long i = 0, j = 0, d = 0;
  g.at(0, 0) = '0';
  for (int turns = 0; turns < 2;) {
    const long i1 = i + di[d], j1 = j + dj[d];
    bool free = inside(i1, j1) && !carved(i1, j1);
    for (int k = 0; k < 4 && free; ++k) {
      const long i2 = i1 + di[k], j2 = j1 + dj[k];
      if ((i2 != i || j2 != j) && carved(i2, j2)) free = false;
    }
    if (free) {
      i = i1;
      j = j1;
      g.at(i, j) = '0';
      turns = 0;
    } else {
      d = (d + 1) % 4;
      ++turns;
    }
  }
}

// Corridors down the columns j = 0, period, 2 period, ... (rows 2 .. m-2);
// the wall columns between two corridors have one gap, in row m-2 and row 2
// in turn; (1, 0) joins the first row to corridor 0 and the last row is
// open under the last corridor. The caller starts from an all-blocked grid.
void VerticalCorridors(Grid& g, long period) {
  if (g.m < 5) return;  // no room for a corridor: the grid stays blocked
  long last = 0;
  for (long j = 0; j < g.n; j += period) {
    for (long i = 2; i <= g.m - 2; ++i) g.at(i, j) = '0';
    last = j;
  }
  for (long j = period; j <= last; j += period) {  // the gaps into corridor j
    const long row = (j / period) % 2 == 1 ? g.m - 2 : 2;
    for (long k = j - period + 1; k < j; ++k) g.at(row, k) = '0';
  }
  g.at(1, 0) = '0';
  g.at(g.m - 1, last) = '0';
}

void VerticalSerpentine(Grid& g, bool hashed) {
  VerticalCorridors(g, 2);
  if (!hashed) return;
  for (long j = 0; j < g.n; j += 2) {
    for (long i = 4; i <= g.m - 4; ++i) {
      if (i % 3 != 0) g.at(i, j) = '#';
    }
  }
}

// A pocket right of corridor cell (i, 3k) for even i away from the gaps;
// the wall column 3k + 2 keeps it from the next corridor.
void Comb(Grid& g) {
  VerticalCorridors(g, 3);
  for (long j = 0; j + 1 < g.n; j += 3) {
    for (long i = 4; i <= g.m - 4; i += 2) g.at(i, j + 1) = i % 4 == 0 ? '#' : '0';
  }
}

// Bands of columns 3b and 3b + 1, rows 2 .. m-2, walls in columns 3b + 2.
// Down a band, row r of it holds (with r mod 4) the left cell, both, the
// right cell, both: slides of one or two cells, and the diagonals end at
// once. Up the next band the same pattern runs from the bottom. A band is
// joined to the next by opening the wall cell at its end and both cells
// beside it; an odd number of bands is used, so that the last goes down.
void Zigzag(Grid& g) {
  if (g.m < 6 || g.n < 2) Usage("zigzag needs M >= 6 and N >= 2");
  const long first = 2, last = g.m - 2, height = last - first + 1;
  long bands = (g.n + 1) / 3;
  if (bands % 2 == 0) --bands;
  for (long b = 0; b < bands; ++b) {
    const long j = 3 * b;
    for (long r = 0; r < height; ++r) {
      const long i = b % 2 == 0 ? first + r : last - r;
      const long p = r % 4;
      g.at(i, j) = p == 2 ? '1' : '0';
      g.at(i, j + 1) = p == 0 ? '1' : '0';
    }
  }
  for (long b = 0; b + 1 < bands; ++b) {  // into the next band, at this band's end
    const long i = b % 2 == 0 ? last : first;
    for (long k = 3 * b; k <= 3 * b + 4; ++k) g.at(i, k) = '0';
  }
  g.at(1, 0) = '0';
  g.at(g.m - 1, 3 * (bands - 1)) = '0';
  g.at(last, 3 * (bands - 1)) = '0';
}

// Bands of columns 4b .. 4b + 2 over rows 3 .. bottom, the path at one
// offset 0, 1 or 2 of the band a row, the offset changing by one from row
// to row: no two path cells of a band share a row, so no slide runs along a
// row or a column. A down band starts at offset 0 and ends at offset 2 (an
// even number of steps: `bottom` has the parity of row 3), an up band the
// same from the bottom; between bands, the wall column's cell in row 2 or
// bottom + 1. The last band goes down and leaves by a diagonal to the last
// row.
void Diagonals(Grid& g, SplitMix& rng) {
  if (g.m < 8 || g.n < 6) Usage("diagonals needs M >= 8 and N >= 6");
  const long top = 3, bottom = (g.m - 3) % 2 == top % 2 ? g.m - 3 : g.m - 4;
  const long exit = g.m - 1 - bottom;     // cells of the last band's diagonal to the last row
  long bands = (g.n - 3 - exit) / 4 + 1;  // the last band's exit ends within the columns
  if (bands % 2 == 0) --bands;
  for (long b = 0; b < bands; ++b) {
    long offset = 0;
    for (long r = 0; r <= bottom - top; ++r) {
      g.at(b % 2 == 0 ? top + r : bottom - r, 4 * b + offset) = '0';
      const long left = bottom - top - r;  // steps still to take to offset 2
      if (offset == 0) offset = 1;
      else if (offset == 2) offset = 1;
      else offset = left == 1 || rng.Next() % 2 == 0 ? 2 : 0;
    }
    if (b + 1 < bands) g.at(b % 2 == 0 ? bottom + 1 : top - 1, 4 * b + 3) = '0';
  }
  g.at(1, 0) = '0';
  g.at(2, 1) = '0';
  for (long k = 1; k <= exit; ++k) g.at(bottom + k, 4 * (bands - 1) + 2 + k) = '0';
}

// Strips of columns 4k .. 4k + 2, walls in columns 4k + 3 with one to three
// doors each at seeded rows in 2 .. m-2.
void VerticalWalls(Grid& g, SplitMix& rng) {
  if (g.m < 5) return;  // no room for the strips: the grid stays blocked
  const long first = 2, last = g.m - 2;
  for (long i = first; i <= last; ++i) {
    for (long j = 0; j < g.n; ++j) g.at(i, j) = j % 4 == 3 ? '1' : '0';
  }
  for (long j = 3; j + 1 < g.n; j += 4) {
    const long doors = 1 + static_cast<long>(rng.Next() % 3);
    for (long d = 0; d < doors; ++d) {
      g.at(first + static_cast<long>(rng.Next() % static_cast<std::uint64_t>(last - first + 1)), j) = '0';
    }
  }
  g.at(1, 0) = '0';
  g.at(g.m - 1, (g.n - 1) / 4 * 4) = '0';
}

// Walls in the rows and columns that are 100 modulo 101; each stretch of wall
// between two rooms (or between a room and the edge) gets two doors.
void Rooms(Grid& g, SplitMix& rng) {
  constexpr long kSide = 100, kPeriod = kSide + 1;
  for (long i = 0; i < g.m; ++i) {
    for (long j = 0; j < g.n; ++j) {
      if (i % kPeriod == kSide || j % kPeriod == kSide) g.at(i, j) = '1';
    }
  }
  // Two places drawn over a whole room side; a stretch cut short by the
  // grid's edge keeps those that fall within it (drawn over its own length,
  // a stretch of one cell would get its door every time, and a column of
  // such doors is one open line from the first row to the last).
  auto doors = [&](long length, auto open) {
    for (int d = 0; d < 2; ++d) {
      const auto k = static_cast<long>(rng.Next() % static_cast<std::uint64_t>(kSide));
      if (k < length) open(k);
    }
  };
  for (long i = kSide; i < g.m; i += kPeriod) {  // wall rows, stretch by stretch
    for (long j0 = 0; j0 < g.n; j0 += kPeriod) {
      doors(std::min(kSide, g.n - j0), [&](long k) { g.at(i, j0 + k) = '0'; });
    }
  }
  for (long j = kSide; j < g.n; j += kPeriod) {  // wall columns
    for (long i0 = 0; i0 < g.m; i0 += kPeriod) {
      doors(std::min(kSide, g.m - i0), [&](long k) { g.at(i0 + k, j) = '0'; });
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) Usage("wrong number of arguments");
  const std::string kind = argv[1];
  char* end = nullptr;
  const long m = std::strtol(argv[2], &end, 10);
  if (*end != '\0' || m < 1) Usage("M must be a positive integer");
  const long n = std::strtol(argv[3], &end, 10);
  if (*end != '\0' || n < 1) Usage("N must be a positive integer");
  const std::uint64_t seed = std::strtoull(argv[4], &end, 10);
  if (*end != '\0') Usage("SEED must be an integer");
  const double p = argc == 6 ? std::strtod(argv[5], &end) : 0.3;
  if (argc == 6 && (*end != '\0' || p < 0 || p > 1)) Usage("P must lie in [0, 1]");

  // Each family: the cell it starts every cell as, and what it carves.
  struct Family {
    const char* kind;
    char fill;
    void (*carve)(Grid&, SplitMix&, double blocked);
  };
  static const Family families[] = {
      {"open", '0', [](Grid&, SplitMix&, double) {}},
      {"random", '0', [](Grid& g, SplitMix& rng, double blocked) { Random(g, rng, blocked, 0.0); }},
      {"hashes", '0', [](Grid& g, SplitMix& rng, double blocked) { Random(g, rng, blocked, 0.75); }},
      {"serpentine", '0', [](Grid& g, SplitMix&, double) { Serpentine(g); }},
      {"maze", '1', [](Grid& g, SplitMix& rng, double) { Maze(g, rng); }},
      {"spiral", '1', [](Grid& g, SplitMix&, double) { Spiral(g); }},
      {"vserpentine", '1', [](Grid& g, SplitMix&, double) { VerticalSerpentine(g, false); }},
      {"vserpentine-hashes", '1', [](Grid& g, SplitMix&, double) { VerticalSerpentine(g, true); }},
      {"comb", '1', [](Grid& g, SplitMix&, double) { Comb(g); }},
      {"zigzag", '1', [](Grid& g, SplitMix&, double) { Zigzag(g); }},
      {"diagonals", '1', [](Grid& g, SplitMix& rng, double) { Diagonals(g, rng); }},
      {"vwalls", '1', [](Grid& g, SplitMix& rng, double) { VerticalWalls(g, rng); }},
      {"rooms", '0', [](Grid& g, SplitMix& rng, double) { Rooms(g, rng); }},
  };
  const Family* family = nullptr;
  for (const Family& f : families) {
    if (kind == f.kind) family = &f;
  }
  if (family == nullptr) Usage("unknown KIND");
  SplitMix rng{seed};
  Grid g(m, n, family->fill);
  family->carve(g, rng, p);
  g.Write();
  return std::fflush(stdout) == 0 ? 0 : 1;
}
