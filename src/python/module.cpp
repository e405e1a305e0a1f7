// module.cpp - the Python module `kordavin` over the library
// (include/kordavin/kordavin.h): solve, route and check, for scripts that
// make and check grids by the thousand.
//
// Contract: a grid is a list of str (a character a cell: '1' blocked, '#'
// open but never a stop, any other character open; shorter rows are open
// past their end), a bytes object in the input file's format, or a 2-D
// NumPy array: uint8 of the characters, or bool with True for blocked. The
// answers and the error lines are the library's, the errors as
// kordavin.Error, a ValueError. The search runs without the GIL, so that
// threads solve at once; the module keeps nothing between calls.
// Cost: the grid packed into bits (a pass over its cells), then the
// library's search. Tested by tests/python/test_kordavin.py.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <kordavin/kordavin.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace py = pybind11;

namespace {

// A row of str as one byte a cell: its own UTF-8 bytes where it is ASCII
// (no copy: the str keeps them while it lives), else '1', '#' or '0' for
// each code point, kept in `converted`.
std::string_view RowBytes(const py::handle& row, std::deque<std::string>& converted) {
  if (!py::isinstance<py::str>(row)) throw py::type_error("a grid given as a list holds str rows");
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(row.ptr(), &size);
  if (utf8 == nullptr) throw py::error_already_set();
  const std::string_view bytes(utf8, static_cast<std::size_t>(size));
  if (PyUnicode_GET_LENGTH(row.ptr()) == size) return bytes;
  std::string& cells = converted.emplace_back();
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xC0) == 0x80) continue;  // a continuation byte: the same code point
    cells += c == '1' || c == '#' ? c : '0';
  }
  return cells;
}

kordavin::Grid FromArray(const py::array& array) {
  if (array.ndim() != 2) throw py::type_error("a grid given as an array has two dimensions");
  const py::dtype dtype = array.dtype();
  const bool is_bool = dtype.kind() == 'b';
  if (!(is_bool || (dtype.kind() == 'u' && dtype.itemsize() == 1))) {
    throw py::type_error("a grid given as an array holds uint8 or bool");
  }
  if (array.shape(0) > INT32_MAX || array.shape(1) > INT32_MAX) {
    throw kordavin::Error("grid: more than 2147483647 rows or columns");
  }
  const auto rows = static_cast<std::int32_t>(array.shape(0)), columns = static_cast<std::int32_t>(array.shape(1));
  // C order, so that each row is n bytes in a row; a copy only where the
  // array is not already so.
  const auto bytes = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>::ensure(array);
  if (!bytes) throw py::error_already_set();
  const auto* data = reinterpret_cast<const char*>(bytes.data());
  auto row_of = [&](std::int32_t i) {
    return std::string_view(data + static_cast<std::size_t>(i) * static_cast<std::size_t>(columns),
                            static_cast<std::size_t>(columns));
  };
  if (!is_bool) {  // the array's own rows, read in place
    std::vector<std::string_view> views;
    views.reserve(static_cast<std::size_t>(rows));
    for (std::int32_t i = 0; i < rows; ++i) views.push_back(row_of(i));
    if (rows > 0) return kordavin::Grid::FromRows(views);
    return kordavin::Grid(0, columns);
  }
  kordavin::Grid grid(rows, columns);
  std::string row;
  for (std::int32_t i = 0; i < rows; ++i) {
    const std::string_view cells = row_of(i);
    row.assign(cells.size(), '0');
    for (std::size_t j = 0; j < cells.size(); ++j) {
      if (cells[j] != 0) row[j] = '1';
    }
    grid.SetRow(i, row);
  }
  return grid;
}

kordavin::Grid GridOf(const py::object& grid) {
  if (py::isinstance<py::bytes>(grid)) {
    char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(grid.ptr(), &data, &size) != 0) throw py::error_already_set();
    return kordavin::Grid::FromText(std::string_view(data, static_cast<std::size_t>(size)), "bytes");
  }
  // Only an object that says it is an array is asked whether it is NumPy's:
  // the question imports NumPy, which the module does not need otherwise.
  if (py::hasattr(grid, "__array_interface__") && py::isinstance<py::array>(grid)) {
    return FromArray(grid.cast<py::array>());
  }
  if (py::isinstance<py::list>(grid) || py::isinstance<py::tuple>(grid)) {
    std::vector<std::string_view> rows;
    std::deque<std::string> converted;
    for (const py::handle row : grid) rows.push_back(RowBytes(row, converted));
    return kordavin::Grid::FromRows(rows);
  }
  throw py::type_error("a grid is a list of str, bytes in the input file's format, or a 2-D uint8 or bool array");
}

std::vector<kordavin::Cell> RouteOf(const py::object& route) {
  std::vector<kordavin::Cell> cells;
  for (const py::handle item : route) {
    std::tuple<std::int64_t, std::int64_t> pair;
    try {
      pair = item.cast<std::tuple<std::int64_t, std::int64_t>>();
    } catch (const py::cast_error&) {
      throw py::type_error("a route is a list of (row, column) pairs of integers, or route text");
    }
    const auto [row, column] = pair;
    // A cell beyond 32 bits lies outside every grid: kept outside, not wrapped.
    auto clamp = [](std::int64_t x) {
      return static_cast<std::int32_t>(x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : x);
    };
    cells.push_back({clamp(row), clamp(column)});
  }
  return cells;
}

}  // namespace

PYBIND11_MODULE(kordavin, m) {
  m.doc() =
      "The fewest straight slides that bring a piece from the first row of a grid onto its last row.\n\n"
      "A grid is a list of str (a character a cell: '1' blocked, '#' open but never a stopping place, any\n"
      "other character open), bytes in the input file's format (\"M N\" and M row words), or a 2-D NumPy\n"
      "array of uint8 (the characters) or bool (True for blocked).";
  m.attr("__version__") = py::str(kordavin::Version());
  py::register_exception<kordavin::Error>(m, "Error", PyExc_ValueError);

  m.def(
      "solve",
      [](const py::object& grid, bool one_thread) -> std::optional<std::int64_t> {
        const kordavin::Grid g = GridOf(grid);
        py::gil_scoped_release unlocked;
        return kordavin::Solve(g, {.one_thread = one_thread});
      },
      py::arg("grid"), py::kw_only(), py::arg("one_thread") = false,
      "The fewest slides minus one (what kordavin.out says), or None for NO SOLUTION.");

  m.def(
      "route",
      [](const py::object& grid, bool one_thread) -> std::optional<std::vector<std::tuple<int, int>>> {
        const kordavin::Grid g = GridOf(grid);
        std::vector<kordavin::Cell> cells;
        {
          py::gil_scoped_release unlocked;
          cells = kordavin::FindRoute(g, {.one_thread = one_thread});
        }
        if (cells.empty()) return std::nullopt;
        std::vector<std::tuple<int, int>> route;
        route.reserve(cells.size());
        for (const kordavin::Cell& c : cells) route.emplace_back(c.row, c.column);
        return route;
      },
      py::arg("grid"), py::kw_only(), py::arg("one_thread") = false,
      "One shortest route as a list of (row, column): the start in the first row, each stop, the goal in the\n"
      "last row; None for NO SOLUTION.");

  py::class_<kordavin::RouteCheck>(m, "RouteCheck", "What check() found: valid, slides and fault.")
      .def_readonly("valid", &kordavin::RouteCheck::valid)
      .def_readonly("slides", &kordavin::RouteCheck::slides)
      .def_readonly("fault", &kordavin::RouteCheck::fault)
      .def("__bool__", [](const kordavin::RouteCheck& c) { return c.valid; })
      .def("__repr__", [](const kordavin::RouteCheck& c) {
        return c.valid ? "RouteCheck(valid=True, slides=" + std::to_string(c.slides) + ")"
                       : "RouteCheck(valid=False, fault=" + py::repr(py::str(c.fault)).cast<std::string>() + ")";
      });

  m.def(
      "check",
      [](const py::object& grid, const py::object& route) {
        const kordavin::Grid g = GridOf(grid);
        if (py::isinstance<py::str>(route)) return kordavin::CheckRouteText(g, route.cast<std::string>());
        const std::vector<kordavin::Cell> cells = RouteOf(route);
        py::gil_scoped_release unlocked;
        return kordavin::CheckRoute(g, cells);
      },
      py::arg("grid"), py::arg("route"),
      "Checks a route, a list of (row, column) or the text kordavin-route writes: a RouteCheck, true when\n"
      "valid, whose fault says the first fault otherwise. A route need not be a shortest one.");
}
