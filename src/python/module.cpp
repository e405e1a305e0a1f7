// module.cpp - the extension kordavin._kordavin, under the package kordavin
// (src/python/kordavin/__init__.py, which holds the documented functions and
// kordavin.Grid): the grid class's base _Grid, the searches and the check
// over the library (include/kordavin/kordavin.h).
//
// Contract: every function takes a grid in any form of grid_source.h; the
// answers and error lines are the library's, its errors kordavin.Error (a
// ValueError). A short search (ReleasePays) keeps the GIL: releasing it
// costs more than the search, and threads that release it on such grids
// run slower together than one alone. A longer one runs without it, and
// from kWatchFrom cells with a SignalWatch, so that Ctrl-C ends it within a
// tick and a wave. solve_many is batch.h's. The module
// keeps nothing between calls.
// Cost: the grid's packing (none for a Grid) and the library's search.
// Tested by tests/python/test_kordavin.py.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <kordavin/kordavin.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "python/batch.h"
#include "python/grid_source.h"
#include "python/numpy_gate.h"
#include "python/signal_watch.h"
#include "search/memory.h"

namespace py = pybind11;

namespace kordavin::python {
namespace {

// Cells from which a search runs without the GIL: where it takes some
// 30 us, as on a 65 x 65 grid (the wide engine), or a 512 x 64 one (the
// narrow engine, several times faster a cell). Below, four threads that let
// the GIL go around each search run at a quarter of one thread's pace, as
// the GIL changes hands after every call; from there on, at 2 to 4 times
// (bench/calls.py --threads; --release-from moves these, through
// _set_release_from, to find where).
// Set only with the GIL held (_set_release_from), read with it.
std::int64_t release_from_wide = std::int64_t{1} << 12;
std::int64_t release_from_narrow = std::int64_t{1} << 15;
// Cells (or bytes of text) from which a grid is packed without the GIL.
constexpr std::int64_t kPackReleaseFrom = std::int64_t{1} << 16;

// Whether the source's search (with its packing: the less a call holds
// the GIL, the less its threads wait for it) runs without the GIL; the
// engine is the one SearchMemory chooses. A text, whose size is not known
// before it is read, counts as wide.
bool ReleasePays(const GridSource& source) {
  auto clamp = [](std::int64_t x) { return static_cast<std::int32_t>(std::min<std::int64_t>(x, INT32_MAX)); };
  const bool narrow = source.columns() >= 0 && source.rows() >= 0 &&
                      kordavin::internal::SearchMemory::TakesNarrow(clamp(source.rows()), clamp(source.columns()));
  return source.cells() >= (narrow ? release_from_narrow : release_from_wide);
}
// Cells from which a search is watched for signals: below, the slowest
// grids per cell (a turn at every cell) take under 50 ms.
constexpr std::int64_t kWatchFrom = std::int64_t{1} << 21;
// Routes (cells, or bytes of text) from which a check runs without the GIL.
constexpr std::int64_t kReleaseCheckFrom = std::int64_t{1} << 16;

// work(), with the GIL let go where `release`.
template <class Work>
decltype(auto) Unlocked(bool release, Work work) {
  if (!release) return work();
  const py::gil_scoped_release unlocked;
  return work();
}

// The source's grid, packed without the GIL where it is large.
const kordavin::Grid& Packed(GridSource& source) {
  return Unlocked(source.cells() >= kPackReleaseFrom, [&]() -> const kordavin::Grid& { return source.Pack(); });
}

// search(grid, between_waves) on the source's grid: with the GIL on a small
// grid, without it and watched for signals on a long one.
template <class Search>
auto Searched(GridSource& source, Search search) {
  if (!ReleasePays(source)) return search(source.Pack(), kordavin::BetweenWaves{});
  std::optional<SignalWatch> watch;
  if (source.cells() >= kWatchFrom) watch.emplace();
  try {
    const py::gil_scoped_release unlocked;
    return search(source.Pack(), watch ? watch->Hook() : kordavin::BetweenWaves{});
  } catch (const Interrupted&) {
    throw py::error_already_set();
  }
}

// The route as a list of tuples; a route of millions of cells takes a
// second, so signals are looked at as it is made.
py::object RouteList(const std::vector<kordavin::Cell>& cells) {
  if (cells.empty()) return py::none();
  py::list route(cells.size());
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k % 65536 == 65535 && PyErr_CheckSignals() != 0) throw py::error_already_set();
    route[k] = py::make_tuple(cells[k].row, cells[k].column);
  }
  return route;
}

// A route given as pairs; reading millions of them takes a second, so
// signals are looked at as they are read.
std::vector<kordavin::Cell> RouteOf(py::handle route) {
  std::vector<kordavin::Cell> cells;
  for (const py::handle item : py::iter(route)) {
    if (cells.size() % 65536 == 65535 && PyErr_CheckSignals() != 0) throw py::error_already_set();
    std::tuple<std::int64_t, std::int64_t> pair;
    try {
      pair = item.cast<std::tuple<std::int64_t, std::int64_t>>();
    } catch (const py::cast_error&) {
      throw py::type_error(
          "a route is route text (str or bytes) or an iterable of (row, column) pairs of integers; "
          "item " +
          std::to_string(cells.size()) + " is " + std::string(py::repr(item)));
    }
    const auto [row, column] = pair;
    // A cell beyond 32 bits lies outside every grid: kept outside, not wrapped.
    auto clamp = [](std::int64_t x) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(x, std::numeric_limits<std::int32_t>::min(),
                                                                std::numeric_limits<std::int32_t>::max()));
    };
    cells.push_back({clamp(row), clamp(column)});
  }
  return cells;
}

py::tuple Check(py::handle grid, py::handle route) {
  GridSource source = GridSource::Of(grid);
  const kordavin::Grid& g = Packed(source);
  kordavin::RouteCheck check;
  if (PyUnicode_Check(route.ptr()) || PyBytes_Check(route.ptr())) {
    const std::string_view text = BytesOf(route);
    check = Unlocked(static_cast<std::int64_t>(text.size()) >= kReleaseCheckFrom,
                     [&] { return kordavin::CheckRouteText(g, text); });
  } else {
    const std::vector<kordavin::Cell> cells = RouteOf(route);
    check = Unlocked(static_cast<std::int64_t>(cells.size()) >= kReleaseCheckFrom,
                     [&] { return kordavin::CheckRoute(g, cells); });
  }
  return py::make_tuple(check.valid, check.slides, check.fault);
}

// A NumPy array of the grid's shape, not initialised, for `what` (its
// entries); memory that NumPy cannot have is a kordavin.Error that says
// so as the programs do, not NumPy's MemoryError.
template <class T>
py::array_t<T> ArrayOf(const kordavin::Grid& g, const char* what) {
  try {
    return py::array_t<T>({py::ssize_t{g.rows()}, py::ssize_t{g.columns()}});
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_MemoryError)) throw;
    const double mb = static_cast<double>(g.rows()) * static_cast<double>(g.columns()) * sizeof(T) / 1e6;
    throw kordavin::Error("grid: " + std::string(what) + " of the grid of " + std::to_string(g.rows()) + " x " +
                          std::to_string(g.columns()) + " cells (" +
                          (sizeof(T) == 1 ? std::string("a byte") : std::to_string(sizeof(T)) + " bytes") +
                          " a cell: " + std::to_string(static_cast<std::int64_t>(mb + 1)) +
                          " MB) do not fit in memory");
  }
}

py::array_t<std::int32_t> SlideCountMap(py::handle grid) {
  GridSource source = GridSource::Of(grid);
  const kordavin::Grid& g = Packed(source);
  NeedNumpy("slide_counts");
  // NumPy's memory, untouched: the counts are its first writes.
  py::array_t<std::int32_t> counts = ArrayOf<std::int32_t>(g, "the slide counts");
  const std::span<std::int32_t> out(counts.mutable_data(), static_cast<std::size_t>(counts.size()));
  Searched(source, [out](const kordavin::Grid& packed, const kordavin::BetweenWaves& between_waves) {
    kordavin::SlideCounts(packed, out, {}, between_waves);
    return 0;
  });
  return counts;
}

// ---- kordavin.Grid

std::pair<std::int32_t, std::int32_t> CellIndex(const kordavin::Grid& g, py::handle index) {
  std::int64_t i = 0, j = 0;
  try {
    std::tie(i, j) = index.cast<std::tuple<std::int64_t, std::int64_t>>();
  } catch (const py::cast_error&) {
    throw py::type_error("a cell of a Grid is indexed by (row, column), not " + std::string(py::repr(index)));
  }
  const std::int64_t row = i < 0 ? i + g.rows() : i, column = j < 0 ? j + g.columns() : j;
  if (row < 0 || row >= g.rows() || column < 0 || column >= g.columns()) {
    throw py::index_error("cell (" + std::to_string(i) + ", " + std::to_string(j) + ") lies outside the " +
                          std::to_string(g.rows()) + " x " + std::to_string(g.columns()) + " grid");
  }
  return {static_cast<std::int32_t>(row), static_cast<std::int32_t>(column)};
}

int CodeOf(char cell) { return cell == '1' ? 1 : cell == '#' ? 2 : 0; }

// A cell's new value: a code (0, 1, 2; bool) or one character.
char CellOf(py::handle value) {
  PyObject* const o = value.ptr();
  if ((PyUnicode_Check(o) && PyUnicode_GET_LENGTH(o) == 1) || (PyBytes_Check(o) && PyBytes_GET_SIZE(o) == 1)) {
    const std::uint32_t c =
        PyUnicode_Check(o) ? PyUnicode_READ_CHAR(o, 0) : static_cast<unsigned char>(PyBytes_AS_STRING(o)[0]);
    return CellOfCharacter(c);
  }
  if (PyIndex_Check(o) && !PyUnicode_Check(o)) {
    const auto code = py::reinterpret_steal<py::object>(PyNumber_Index(o));
    if (!code) throw py::error_already_set();
    const long long c = PyLong_AsLongLong(code.ptr());
    if (c == -1 && PyErr_Occurred()) PyErr_Clear();
    if (c >= 0 && c <= 2) return "01#"[c];
    throw kordavin::Error(std::string(kCellCodes) + ", not " + std::string(py::repr(value)));
  }
  throw py::type_error("a cell is set to a code (0 open, 1 blocked, 2 '#') or one character, not " +
                       std::string(py::repr(value)));
}

py::bytes TextOf(const kordavin::Grid& g) {
  std::string text = std::to_string(g.rows()) + " " + std::to_string(g.columns()) + "\n";
  if (g.columns() > 0) {
    text.reserve(text.size() + static_cast<std::size_t>(g.rows()) * (static_cast<std::size_t>(g.columns()) + 1));
    for (std::int32_t i = 0; i < g.rows(); ++i) (text += g.Row(i)) += '\n';
  }
  return py::bytes(text);
}

// Grids of up to this many cells print as the call that makes them.
constexpr std::int64_t kReprCells = 10000;

std::string ReprOf(const kordavin::Grid& g) {
  const std::int64_t cells = std::int64_t{g.rows()} * g.columns();
  if (cells > kReprCells) {
    return "<kordavin.Grid of " + std::to_string(g.rows()) + " x " + std::to_string(g.columns()) + " cells>";
  }
  if (g.rows() == 0 && g.columns() > 0) return "kordavin.Grid(" + std::string(py::repr(TextOf(g))) + ")";
  std::string repr = "kordavin.Grid([";
  for (std::int32_t i = 0; i < g.rows(); ++i) (((repr += i > 0 ? ", '" : "'") += g.Row(i)) += "'");
  return repr + "])";
}

// A grid read from a file, on its way into a kordavin.Grid (which takes
// it without a copy).
struct ReadGrid {
  kordavin::Grid grid;
};

constexpr char kGridDoc[] =
    "The cells of kordavin.Grid, which documents them: a grid packed into bits, with a count of the searches "
    "that read it without the GIL.";

}  // namespace
}  // namespace kordavin::python

PYBIND11_MODULE(_kordavin, m) {
  using namespace kordavin::python;
  m.doc() = "The extension under the package kordavin: use the package.";
  m.attr("__version__") = py::str(kordavin::Version());
  m.def("_set_release_from", [](std::int64_t wide, std::int64_t narrow) {
    release_from_wide = wide;
    release_from_narrow = narrow;
  });
  py::register_exception<kordavin::Error>(m, "Error", PyExc_ValueError);

  py::class_<GridBox>(m, "_Grid", kGridDoc)
      .def(py::init([](py::handle cells) {
             if (py::isinstance<ReadGrid>(cells)) {
               return std::make_unique<GridBox>(std::move(cells.cast<ReadGrid&>().grid));
             }
             GridSource source = GridSource::Of(cells);
             return Unlocked(source.cells() >= kPackReleaseFrom,
                             [&] { return std::make_unique<GridBox>(source.Take()); });
           }),
           py::arg("cells") = py::tuple())
      .def_property_readonly("rows", [](py::handle self) { return SelfBox(self).grid.rows(); })
      .def_property_readonly("columns", [](py::handle self) { return SelfBox(self).grid.columns(); })
      .def_property_readonly("shape",
                             [](py::handle self) {
                               const kordavin::Grid& g = SelfBox(self).grid;
                               return py::make_tuple(g.rows(), g.columns());
                             })
      .def("__getitem__",
           [](py::handle self, py::handle index) {
             const kordavin::Grid& g = SelfBox(self).grid;
             const auto [i, j] = CellIndex(g, index);
             return CodeOf(g.At(i, j));
           })
      .def("__setitem__",
           [](py::handle self, py::handle index, py::handle value) {
             GridBox& b = SelfBox(self);
             const auto [i, j] = CellIndex(b.grid, index);
             const char cell = CellOf(value);
             if (b.readers.load() > 0) {
               throw py::buffer_error("a kordavin.Grid cannot change while a search reads it");
             }
             b.grid.Set(i, j, cell);
           })
      .def(
          "to_numpy",
          [](py::handle self) {
            const kordavin::Grid& g = SelfBox(self).grid;
            NeedNumpy("Grid.to_numpy");
            py::array_t<std::uint8_t> codes = ArrayOf<std::uint8_t>(g, "the cell codes");
            std::uint8_t* out = codes.mutable_data();
            for (std::int32_t i = 0; i < g.rows(); ++i) {
              const std::string row = g.Row(i);
              for (const char c : row) *out++ = static_cast<std::uint8_t>(CodeOf(c));
            }
            return codes;
          },
          "The cell codes, a uint8 array (kordavin.Grid.to_numpy).")
      .def("__eq__",
           [](py::handle self, py::handle other) -> py::object {
             const GridBox& a = SelfBox(self);
             const GridBox* const b = BoxOf(other);
             if (b == nullptr) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
             return py::bool_(a.grid == b->grid);
           })
      .def("__repr__", [](py::handle self) { return ReprOf(SelfBox(self).grid); })
      .def("__reduce__",
           [](py::handle self) {
             return py::make_tuple(py::type::of(self), py::make_tuple(TextOf(SelfBox(self).grid)));
           })
      .attr("__hash__") = py::none();

  m.def(
      "solve",
      [](py::handle grid, bool one_thread) {
        GridSource source = GridSource::Of(grid);
        return Searched(source, [one_thread](const kordavin::Grid& g, const kordavin::BetweenWaves& between_waves) {
          return kordavin::Solve(g, {.one_thread = one_thread}, between_waves);
        });
      },
      py::arg("grid"), py::arg("one_thread"));
  m.def(
      "route",
      [](py::handle grid, bool one_thread) {
        GridSource source = GridSource::Of(grid);
        return RouteList(
            Searched(source, [one_thread](const kordavin::Grid& g, const kordavin::BetweenWaves& between_waves) {
              return kordavin::FindRoute(g, {.one_thread = one_thread}, between_waves);
            }));
      },
      py::arg("grid"), py::arg("one_thread"));
  const py::class_<ReadGrid> read_grid(m, "_ReadGrid", "A grid read from a file, for kordavin.Grid to take.");
  m.def(
      "_read",
      [](const py::bytes& path) {
        const std::string name = path;
        const py::gil_scoped_release unlocked;
        return ReadGrid{kordavin::Grid::FromFile(name)};
      },
      py::arg("path"));
  m.def("kernels", &kordavin::Kernels);
  m.def("use_kernels", &kordavin::UseKernels, py::arg("name"));
  m.def("check", &Check, py::arg("grid"), py::arg("route"));
  m.def("slide_counts", &SlideCountMap, py::arg("grid"));
  m.def("solve_many", &SolveMany, py::arg("grids"), py::arg("threads"));
}
