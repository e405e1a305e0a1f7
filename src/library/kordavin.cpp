// kordavin.cpp - the library's public functions (include/kordavin/kordavin.h)
// over the program's own reader, search, route and check.
//
// Contract: the answers, routes and messages are the programs'. A Grid
// keeps the instance's bits only; each search works on a copy of them, in
// a SearchMemory of its own, so that the grid is never written by a search
// and calls share nothing (Solve on a narrow grid, whose engine only reads
// it, makes no copy). Every failure the caller can cause leaves as Error: the
// program's Failure (its what() is "NAME: reason"), a memory failure with
// the size that did not fit, a cell outside the grid.
// Cost: a copy of the grid's bits (O(m W)), but for Solve on a narrow
// grid, and the search's own.
// Tested by tests/library_test.cpp (answers against the plain waves on
// random grids, every way of making a grid, the errors, two threads at
// once) and by examples/keep_answers.cpp built against the installed
// package in CI.
#include "kordavin/kordavin.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "basics.h"
#include "grid.h"
#include "instance/instance_format.h"
#include "instance/read.h"
#include "kernels/table.h"
#include "route/check.h"
#include "route/route_text.h"
#include "search/count_map.h"
#include "search/lee.h"
#include "search/memory.h"
#include "search/slide_walk.h"

namespace kordavin {

struct Grid::Bits {
  internal::Grid grid;
};

// A grid moved from has no bits: it reads as the empty grid.
const Grid::Bits& BitsOf(const Grid& grid) {
  static const Grid::Bits kEmpty = [] {
    Grid::Bits bits;
    bits.grid.Allocate(0, 0);
    return bits;
  }();
  return grid.bits_ ? *grid.bits_ : kEmpty;
}

namespace {

using internal::Failure;

// The name that size and memory messages give a grid made in memory.
constexpr char kGridName[] = "grid";

std::string OutsideMessage(const internal::Grid& g, std::int32_t row, std::int32_t column) {
  return "cell (" + std::to_string(row) + ", " + std::to_string(column) + ") lies outside the " + std::to_string(g.m) +
         " x " + std::to_string(g.n) + " grid";
}

std::string RowOutsideMessage(const internal::Grid& g, std::int32_t row) {
  return "row " + std::to_string(row) + " lies outside the " + std::to_string(g.m) + " x " + std::to_string(g.n) +
         " grid";
}

// What the caller's hook threw, carried through the search past the
// handlers below (it derives from nothing they catch) and thrown again,
// as it was, by Guarded.
struct HookThrew {
  std::exception_ptr thrown;
};

// Runs `work`, turning the program's failures into Error; what the
// caller's hook threw leaves as thrown, whatever its type.
template <class Work>
auto Guarded(const internal::Grid& g, Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const HookThrew& hook) {
    std::rethrow_exception(hook.thrown);
  } catch (const Failure& e) {
    throw Error(e.what());
  } catch (const internal::RouteOutOfMemory& e) {
    throw Error(std::string(kGridName) + ": " + e.what());
  } catch (const std::bad_alloc&) {
    throw Error(internal::DoesNotFit(kGridName, g.m, g.n).what());
  }
}

// The caller's BetweenWaves as the search's hook.
class CallerCheck final : public internal::WaveCheck {
 public:
  explicit CallerCheck(const BetweenWaves& between_waves) : between_waves_(between_waves) {}
  void Check() override {
    try {
      between_waves_();
    } catch (...) {
      throw HookThrew{std::current_exception()};
    }
  }

 private:
  const BetweenWaves& between_waves_;
};

internal::LeeOptions LeeOptionsOf(const Options& options, std::optional<CallerCheck>& check) {
  internal::LeeOptions lee;
  if (options.one_thread) lee.ends = internal::Ends::kFirstRow;
  lee.between_waves = check ? &*check : nullptr;
  return lee;
}

// The hook for `between_waves`, where there is one.
std::optional<CallerCheck> CheckOf(const BetweenWaves& between_waves) {
  std::optional<CallerCheck> check;
  if (between_waves) check.emplace(between_waves);
  return check;
}

}  // namespace

const char* Version() { return KORDAVIN_VERSION; }

std::string Kernels() { return internal::ActiveKernels().name; }

void UseKernels(const std::string& name) {
  if (const std::string fault = internal::UseKernelsNamed(name); !fault.empty()) throw Error(fault);
}

Grid::Grid(std::unique_ptr<Bits> bits) : bits_(std::move(bits)) {}

std::unique_ptr<Grid::Bits> Grid::Allocated(std::int32_t rows, std::int32_t columns) {
  auto bits = std::make_unique<Bits>();
  internal::Grid& g = bits->grid;
  Guarded(g, [&] {
    internal::CheckGridSize(kGridName, rows, columns);
    g.Allocate(rows, columns);
  });
  return bits;
}

Grid::Grid(std::int32_t rows, std::int32_t columns) : bits_(Allocated(rows, columns)) {
  // Every cell open, the padding past column n - 1 not.
  for (std::int32_t i = 0; i < rows; ++i) SetRow(i, {});
}

Grid Grid::FromRows(const std::vector<std::string_view>& rows) {
  std::size_t longest = 0;
  for (const std::string_view row : rows) longest = std::max(longest, row.size());
  if (rows.size() > static_cast<std::size_t>(INT32_MAX) || longest > static_cast<std::size_t>(INT32_MAX)) {
    throw Error(std::string(kGridName) + ": more than 2147483647 rows or columns");
  }
  // Each row is written once, by its own SetRow.
  Grid grid(Allocated(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(longest)));
  for (std::size_t i = 0; i < rows.size(); ++i) grid.SetRow(static_cast<std::int32_t>(i), rows[i]);
  return grid;
}

Grid Grid::FromRows(std::initializer_list<std::string_view> rows) {
  return FromRows(std::vector<std::string_view>(rows));
}

Grid Grid::FromRows(const std::vector<std::string>& rows) {
  return FromRows(std::vector<std::string_view>(rows.begin(), rows.end()));
}

Grid Grid::FromText(std::string_view text, const std::string& name) {
  auto bits = std::make_unique<Bits>();
  try {
    bits->grid = internal::ReadText(text, internal::kMaxPaddedCells, name);
  } catch (const Failure& e) {
    throw Error(e.what());
  }
  return Grid(std::move(bits));
}

Grid Grid::FromFile(const std::string& path) {
  auto bits = std::make_unique<Bits>();
  try {
    bits->grid = internal::ReadUnmapped(path.c_str());
  } catch (const Failure& e) {
    throw Error(e.what());
  } catch (const std::bad_alloc&) {
    throw Error(path + ": out of memory");
  }
  return Grid(std::move(bits));
}

Grid::Grid(const Grid& other) : bits_(std::make_unique<Bits>()) {
  const internal::Grid& from = BitsOf(other).grid;
  Guarded(from, [&] { bits_->grid = internal::CopyOf(from); });
}

Grid& Grid::operator=(const Grid& other) {
  if (this != &other) *this = Grid(other);
  return *this;
}

Grid::Grid(Grid&& other) noexcept = default;
Grid& Grid::operator=(Grid&& other) noexcept = default;
Grid::~Grid() = default;

std::int32_t Grid::rows() const { return BitsOf(*this).grid.m; }
std::int32_t Grid::columns() const { return BitsOf(*this).grid.n; }

char Grid::At(std::int32_t row, std::int32_t column) const {
  const internal::Grid& g = BitsOf(*this).grid;
  if (row < 0 || row >= g.m || column < 0 || column >= g.n) throw Error(OutsideMessage(g, row, column));
  return !g.Open(row, column) ? '1' : g.Hash(row, column) ? '#' : '0';
}

std::string Grid::Row(std::int32_t row) const {
  const internal::Grid& g = BitsOf(*this).grid;
  if (row < 0 || row >= g.m) throw Error(RowOutsideMessage(g, row));
  std::string cells(static_cast<std::size_t>(g.n), '0');
  for (std::size_t w = 0; w < g.W; ++w) {
    const std::size_t at = (static_cast<std::size_t>(row) * g.W + w) * g.stride;
    const std::uint64_t blocked = ~g.cells.data()[at + internal::kOpen];
    const std::uint64_t hash = g.has_hash() ? g.hash_words()[at + internal::kHash] : 0;
    const std::size_t end = std::min<std::size_t>(64, static_cast<std::size_t>(g.n) - 64 * w);
    for (std::size_t b = 0; b < end; ++b) {
      const std::uint64_t bit = std::uint64_t{1} << b;
      if (blocked & bit) cells[64 * w + b] = '1';
      else if (hash & bit) cells[64 * w + b] = '#';
    }
  }
  return cells;
}

void Grid::Set(std::int32_t row, std::int32_t column, char cell) {
  if (row < 0 || row >= rows() || column < 0 || column >= columns()) {
    throw Error(OutsideMessage(BitsOf(*this).grid, row, column));
  }
  internal::Grid& g = bits_->grid;
  if (cell == '#') Guarded(g, [&] { g.AddHashWords(); });
  const std::size_t at = g.At(row, column) * g.stride;
  const std::uint64_t bit = internal::Grid::BitOf(column);
  std::uint64_t& open = g.cells.data()[at + internal::kOpen];
  open = cell == '1' ? open & ~bit : open | bit;
  if (g.has_hash()) {
    std::uint64_t& hash = g.hash_words()[at + internal::kHash];
    hash = cell == '#' ? hash | bit : hash & ~bit;
  }
}

void Grid::SetRow(std::int32_t row, std::string_view cells) {
  if (row < 0 || row >= rows()) throw Error(RowOutsideMessage(BitsOf(*this).grid, row));
  internal::Grid& g = bits_->grid;
  Guarded(g, [&] { internal::WriteRow(g, row, cells); });
}

bool operator==(const Grid& a, const Grid& b) {
  const internal::Grid &x = BitsOf(a).grid, &y = BitsOf(b).grid;
  if (x.m != y.m || x.n != y.n) return false;
  // The padding bits past column n - 1 are 0 in both; a grid with '#'
  // words may hold no '#'.
  for (std::size_t at = 0; at < static_cast<std::size_t>(x.m) * x.W; ++at) {
    if (x.cells.data()[at * x.stride + internal::kOpen] != y.cells.data()[at * y.stride + internal::kOpen])
      return false;
    const std::uint64_t hx = x.has_hash() ? x.hash_words()[at * x.stride + internal::kHash] : 0;
    const std::uint64_t hy = y.has_hash() ? y.hash_words()[at * y.stride + internal::kHash] : 0;
    if (hx != hy) return false;
  }
  return true;
}

std::optional<std::int64_t> Solve(const Grid& grid, const Options& options) { return Solve(grid, options, {}); }

std::optional<std::int64_t> Solve(const Grid& grid, const Options& options, const BetweenWaves& between_waves) {
  const internal::Grid& instance = BitsOf(grid).grid;
  std::optional<CallerCheck> check = CheckOf(between_waves);
  const internal::Answer answer = Guarded(instance, [&] {
    const internal::LeeOptions lee = LeeOptionsOf(options, check);
    internal::SearchMemory memory(instance.m, instance.n, lee);
    return internal::LeeReadOnly(instance, memory, lee).answer;
  });
  if (!answer.found) return std::nullopt;
  return answer.V;
}

std::vector<Cell> FindRoute(const Grid& grid, const Options& options) { return FindRoute(grid, options, {}); }

std::vector<Cell> FindRoute(const Grid& grid, const Options& options, const BetweenWaves& between_waves) {
  const internal::Grid& instance = BitsOf(grid).grid;
  std::optional<CallerCheck> check = CheckOf(between_waves);
  const internal::Route route = Guarded(instance, [&] {
    internal::Grid g = internal::CopyOf(instance);
    const internal::LeeOptions lee = LeeOptionsOf(options, check);
    internal::SearchMemory memory(g.m, g.n, lee);
    return internal::FindRoute(g, memory, lee);
  });
  std::vector<Cell> cells;
  cells.reserve(route.cells.size());
  for (const internal::Position& p : route.cells) cells.push_back({p.i, p.j});
  return cells;
}

std::vector<std::int32_t> SlideCounts(const Grid& grid, const Options& options, const BetweenWaves& between_waves) {
  std::vector<std::int32_t> counts;
  Guarded(BitsOf(grid).grid,
          [&] { counts.resize(static_cast<std::size_t>(grid.rows()) * static_cast<std::size_t>(grid.columns())); });
  SlideCounts(grid, counts, options, between_waves);
  return counts;
}

void SlideCounts(const Grid& grid, std::span<std::int32_t> counts, const Options& options,
                 const BetweenWaves& between_waves) {
  const internal::Grid& instance = BitsOf(grid).grid;
  const std::size_t cells = static_cast<std::size_t>(instance.m) * static_cast<std::size_t>(instance.n);
  if (counts.size() != cells) {
    throw Error("the slide counts of a " + std::to_string(instance.m) + " x " + std::to_string(instance.n) +
                " grid take " + std::to_string(cells) + " entries, not " + std::to_string(counts.size()));
  }
  std::optional<CallerCheck> check = CheckOf(between_waves);
  Guarded(instance, [&] { internal::CountMap(instance, counts.data(), LeeOptionsOf(options, check)); });
}

RouteCheck CheckRouteText(const Grid& grid, std::string_view text, const std::string& name) {
  const internal::Grid& g = BitsOf(grid).grid;
  const internal::CheckedRoute checked = Guarded(g, [&] { return internal::CheckRoute(g, text, name); });
  RouteCheck check;
  check.valid = checked.fault.empty();
  check.slides = checked.no_solution ? 0 : checked.slides;
  check.fault = checked.fault;
  return check;
}

RouteCheck CheckRoute(const Grid& grid, const std::vector<Cell>& route) {
  std::vector<internal::Position> cells;
  cells.reserve(route.size());
  for (const Cell& c : route) cells.push_back({c.row, c.column});
  // As text, so that a route is checked by the one check there is (the
  // text of no cells states 0 slides: no route, rather than NO SOLUTION).
  const std::string text = route.empty() ? "0\n" : internal::RouteTextOf(cells);
  return CheckRouteText(grid, text, "route");
}

}  // namespace kordavin
