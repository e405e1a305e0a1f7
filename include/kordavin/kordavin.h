// kordavin.h - the kordavin library: the fewest straight slides that bring a
// piece from the first row of a grid onto its last row, one shortest route,
// and the check of a route, for programs that make and check grids by the
// thousand.
//
// The puzzle. A grid has m rows and n columns of cells, each a byte: '1' is
// blocked, '#' is open but never a stopping place, any other byte is open.
// A slide goes one or more cells in a straight line, in one of the eight
// compass directions, over open cells, and stops on an open cell that is
// not '#'. The piece starts on any cell of the first row, whatever it
// holds, and must stop on a cell of the last row.
//
//   kordavin::Grid grid = kordavin::Grid::FromRows({"0000", "1110", "0000", "0111"});
//   std::optional<std::int64_t> answer = kordavin::Solve(grid);  // 2: three slides
//   std::vector<kordavin::Cell> route = kordavin::FindRoute(grid);
//   kordavin::RouteCheck check = kordavin::CheckRoute(grid, route);  // check.valid, check.slides == 3
//
// Answers are those of the kordavin program: the fewest slides minus one,
// as kordavin.out says, or none (NO SOLUTION).
//
// Errors the caller can cause (a text that is not a grid, a size over the
// maximum, a grid that does not fit in memory, a cell outside the grid, a
// route text that is not a route) throw kordavin::Error, whose what() is one
// line, as the programs print it after their name.
//
// Threads: nothing is kept between calls, and the functions take the grid
// by const reference: any number of threads may call them at once, on one
// grid or on many, and get the answers they would one after the other. On
// a large grid a call may run a second search on a thread of its own beside
// the calling one; Options::one_thread keeps it on the calling thread.
//
// Ending a call early: the overloads that take a BetweenWaves call it on the
// calling thread between the waves of their search (SlideCounts also while
// it first writes its counts, FindRoute while it walks the route back); what
// it throws (a signal seen, a deadline passed) leaves the call as it was
// thrown, whatever its type, with everything the call allocated given back
// and the grid as it was. Throwing is the one way to stop: a hook that
// returns a value does not compile.
//
// Cost: a grid keeps 4 bits a cell (8 with '#'). Solve and FindRoute copy
// those bits and search on the copy, in the time and memory of the
// kordavin program (at most a byte a cell more, two with '#'); FindRoute
// adds 2 bits a cell for its slide counts. Solve on a grid of at most 64
// columns (and 16383 rows) copies nothing: it searches the grid itself,
// only reading it, in nine words a row (a 50 x 50 grid in a few
// microseconds). SlideCounts searches a copy as Solve does, through every
// wave, and returns 4 bytes a cell. CheckRoute costs the cells the route's
// slides cross.
#pragma once

#if __cplusplus < 202002L
#error "kordavin.h needs C++20 or later (-std=c++20, or any later standard)"
#endif

#include <kordavin/version.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__GNUC__)
#define KORDAVIN_API __attribute__((visibility("default")))
#else
#define KORDAVIN_API
#endif

namespace kordavin {

// The library's version, "MAJOR.MINOR.PATCH".
[[nodiscard]] KORDAVIN_API const char* Version();

// The processor-specific code the searches run: "portable", "avx2" or
// "avx512"; by default the fastest this processor has for them. UseKernels
// forces a set by its name for the whole process, so that a bug report or a
// benchmark can say what it ran; every set gives the same answers. Error
// for a name of no set, or of one this processor cannot run. It must not be
// called while a call of the library runs on another thread.
[[nodiscard]] KORDAVIN_API std::string Kernels();
KORDAVIN_API void UseKernels(const std::string& name);

// Everything the caller can cause; what() is one line.
class KORDAVIN_API Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A cell: row 0 is the first row, column 0 the first byte of a row.
struct Cell {
  std::int32_t row = 0;
  std::int32_t column = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A grid of m x n cells, kept as bits.
class KORDAVIN_API Grid {
 public:
  // m x n open cells. Error: a negative size, more than 2^34 cells counting
  // each row up to a multiple of 64, or memory that cannot be had.
  Grid(std::int32_t rows, std::int32_t columns);
  // One string a row, a byte a cell, as many columns as the longest row;
  // the cells past the end of a shorter row are open, as in the input file.
  [[nodiscard]] static Grid FromRows(const std::vector<std::string_view>& rows);
  [[nodiscard]] static Grid FromRows(std::initializer_list<std::string_view> rows);
  [[nodiscard]] static Grid FromRows(const std::vector<std::string>& rows);
  // The input file's format, "M N" and then M row words, with the kordavin
  // program's rules and messages; `name` is what the messages call the text.
  [[nodiscard]] static Grid FromText(std::string_view text, const std::string& name = "input");
  // The grid in the file at `path`, read by the kordavin program's rules,
  // with its messages: Error "PATH: reason". Read as a stream on the calling
  // thread (the program maps a regular file, and handles the signal a file
  // cut short under a mapping raises: a library leaves signals alone).
  [[nodiscard]] static Grid FromFile(const std::string& path);

  Grid(const Grid& other);
  Grid& operator=(const Grid& other);
  // A grid moved from is a 0 x 0 grid, good for every call.
  Grid(Grid&& other) noexcept;
  Grid& operator=(Grid&& other) noexcept;
  ~Grid();

  [[nodiscard]] std::int32_t rows() const;
  [[nodiscard]] std::int32_t columns() const;
  // '1' (blocked), '#', or '0' (any other open cell). Error outside the grid.
  [[nodiscard]] char At(std::int32_t row, std::int32_t column) const;
  // Row `row` as At reads each of its cells: n bytes. Error outside.
  [[nodiscard]] std::string Row(std::int32_t row) const;
  // The cell becomes blocked for '1', '#' for '#', open for any other byte.
  // Error outside the grid.
  void Set(std::int32_t row, std::int32_t column, char cell);
  // Row `row` from `cells`, a byte a cell as in FromRows: cells past its
  // end are open, bytes past the last column are not read. Error for a row
  // outside the grid.
  void SetRow(std::int32_t row, std::string_view cells);

  struct Bits;  // the library's own

 private:
  explicit Grid(std::unique_ptr<Bits> bits);
  // Room for m x n cells, size checked, no row written yet.
  static std::unique_ptr<Bits> Allocated(std::int32_t rows, std::int32_t columns);
  friend const Bits& BitsOf(const Grid& grid);
  std::unique_ptr<Bits> bits_;  // null once moved from: a 0 x 0 grid
};

// The same size and the same cell in every place ('1', '#' or open).
[[nodiscard]] KORDAVIN_API bool operator==(const Grid& a, const Grid& b);

struct Options {
  // Search on the calling thread only (a caller with a pool of its own).
  bool one_thread = false;
};

// Called between the waves of a search, on the calling thread (see
// "Ending a call early" above). Grids of up to 64 columns and 16383 rows,
// whose searches take milliseconds at most, are searched without a call.
using BetweenWaves = std::function<void()>;

// A hook ends its call by throwing, never by what it returns: a hook that
// returns a value (`[] { return true; }` meant as "stop") would convert to
// a BetweenWaves and be ignored, so the calls below refuse it at compile
// time instead.
template <class Hook>
concept ReturningHook = std::is_invocable_v<Hook&> && !std::is_void_v<std::invoke_result_t<Hook&>>;

// The fewest slides minus one, or none where no slides reach the last row.
[[nodiscard]] KORDAVIN_API std::optional<std::int64_t> Solve(const Grid& grid, const Options& options = {});
[[nodiscard]] KORDAVIN_API std::optional<std::int64_t> Solve(const Grid& grid, const Options& options,
                                                             const BetweenWaves& between_waves);
template <ReturningHook Hook>
std::optional<std::int64_t> Solve(const Grid& grid, const Options& options, Hook&& between_waves) = delete;

// One shortest route: its start in the first row, each stop, and its goal
// in the last row (the answer + 2 cells); empty where there is none.
[[nodiscard]] KORDAVIN_API std::vector<Cell> FindRoute(const Grid& grid, const Options& options = {});
[[nodiscard]] KORDAVIN_API std::vector<Cell> FindRoute(const Grid& grid, const Options& options,
                                                       const BetweenWaves& between_waves);
template <ReturningHook Hook>
std::vector<Cell> FindRoute(const Grid& grid, const Options& options, Hook&& between_waves) = delete;

// Every cell's slide count, whole (not less one, as Solve), m x n in row
// order (cell (i, j) at i * n + j):
// 0 for each cell of the first row (a start, whatever it holds); for every
// other cell that a route may stop on, the fewest slides from the first row
// that stop there; -1 for the rest (blocked, '#', or never reached). The
// search runs to its end, not to the first goal: for m >= 2, Solve is the
// least count in the last row less one, none where all of the last row is
// -1. One search on the calling thread (Options::one_thread changes
// nothing).
[[nodiscard]] KORDAVIN_API std::vector<std::int32_t> SlideCounts(const Grid& grid, const Options& options = {},
                                                                 const BetweenWaves& between_waves = {});
template <ReturningHook Hook>
std::vector<std::int32_t> SlideCounts(const Grid& grid, const Options& options, Hook&& between_waves) = delete;
// The same into `counts`, which must hold m x n entries (Error otherwise):
// for memory of the caller's, which need not be initialised (the vector's
// is, a pass more over 4 bytes a cell).
KORDAVIN_API void SlideCounts(const Grid& grid, std::span<std::int32_t> counts, const Options& options = {},
                              const BetweenWaves& between_waves = {});
template <ReturningHook Hook>
void SlideCounts(const Grid& grid, std::span<std::int32_t> counts, const Options& options,
                 Hook&& between_waves) = delete;

struct RouteCheck {
  bool valid = false;
  std::int64_t slides = 0;  // the route's slides, whole (Solve says one less): its cells less one
  std::string fault;        // "" when valid, else the first fault, one line
};

// Whether `route` is a route from the first row to the last: at least two
// cells, each in the grid, the first in the first row, the last in the last
// row, each slide straight over open cells onto an open cell that is not
// '#'. A route need not be a shortest one. The fault is the route check's
// line: a cell outside the grid is named by its line in the route text
// that kordavin-route writes (the start's is line 2).
[[nodiscard]] KORDAVIN_API RouteCheck CheckRoute(const Grid& grid, const std::vector<Cell>& route);
// The same for a route as kordavin-route writes it (the number of slides
// K, then K + 1 lines "row column"), which must also state K rightly.
// Error for text that is not a route text at all.
[[nodiscard]] KORDAVIN_API RouteCheck CheckRouteText(const Grid& grid, std::string_view text,
                                                     const std::string& name = "route");

}  // namespace kordavin
