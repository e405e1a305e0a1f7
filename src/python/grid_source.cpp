// grid_source.cpp - a grid in any form the Python module takes. See
// grid_source.h.
#include "python/grid_source.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "python/numpy_gate.h"

namespace kordavin::python {
namespace {

std::string TypeName(py::handle object) { return Py_TYPE(object.ptr())->tp_name; }

constexpr char kForms[] =
    "a grid is a kordavin.Grid, the input file's text (str, bytes, bytearray), rows (an iterable of str, bytes, "
    "bytearray or memoryview), or a 2-D array of cell codes (integers or bool) or of characters (S1, U1)";

bool IsRow(PyObject* o) {
  return PyUnicode_Check(o) || PyBytes_Check(o) || PyByteArray_Check(o) || PyMemoryView_Check(o);
}

// An object NumPy can make an array of without iterating it as rows.
bool IsArrayLike(py::handle object) {
  return PyObject_CheckBuffer(object.ptr()) || py::hasattr(object, "__array_interface__") ||
         py::hasattr(object, "__array_struct__") || py::hasattr(object, "__array__");
}

// Codes of row `i` (n of type T) as the cells' bytes ('0', '1', '#'); a code
// other than 0, 1, 2 is an Error naming it and where it is.
template <class T>
bool IsCode(T c) {
  if constexpr (std::is_signed_v<T>) {
    return c >= 0 && c <= 2;
  } else {
    return c <= 2;
  }
}

// Written for the vectorizer: no branch, no aliasing, a reduction of ints.
template <class T>
void CodesToCells(const T* __restrict codes, std::int64_t i, std::int64_t n, char* __restrict cells) {
  T bad = 0;  // of the codes' own width, so that a vector holds both
  for (std::int64_t j = 0; j < n; ++j) {
    const T c = codes[j];
    bad |= static_cast<T>(c > T{2});
    if constexpr (std::is_signed_v<T>) bad |= static_cast<T>(c < T{0});
    const T cell = c == T{2} ? T{'#'} : static_cast<T>(T{'0'} | (c & T{1}));
    cells[j] = static_cast<char>(cell);
  }
  if (!bad) return;
  for (std::int64_t j = 0; j < n; ++j) {
    const T c = codes[j];
    if (IsCode(c)) continue;
    const std::string value = std::is_signed_v<T> ? std::to_string(static_cast<std::int64_t>(c))
                                                  : std::to_string(static_cast<std::uint64_t>(c));
    throw kordavin::Error("row " + std::to_string(i) + ", column " + std::to_string(j) + " holds " + value + ": " +
                          kCellCodes);
  }
}

// Bools: any nonzero byte is True, blocked.
void BoolsToCells(const std::uint8_t* __restrict codes, std::int64_t n, char* __restrict cells) {
  for (std::int64_t j = 0; j < n; ++j) cells[j] = static_cast<char>(codes[j] != 0 ? '1' : '0');
}

// Whether anything but whitespace follows the two numbers that begin
// `text` (which has been read as a grid, so they are there).
bool MoreAfterSize(std::string_view text) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t at = 0;
  for (int number = 0; number < 2; ++number) {
    while (at < text.size() && space(text[at])) ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  }
  while (at < text.size() && space(text[at])) ++at;
  return at < text.size();
}

}  // namespace

std::string_view BytesOf(py::handle text) {
  if (PyBytes_Check(text.ptr())) {
    return std::string_view(PyBytes_AS_STRING(text.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(text.ptr())));
  }
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (utf8 == nullptr) throw py::error_already_set();
  return std::string_view(utf8, static_cast<std::size_t>(size));
}

GridBox* BoxOf(py::handle object) {
  if (!py::isinstance<GridBox>(object)) return nullptr;
  // pybind11 gives a method of an instance whose holder was never made a
  // GridBox of fresh, uninitialised memory: looked at here first.
  auto* const instance = reinterpret_cast<py::detail::instance*>(object.ptr());
  const py::detail::value_and_holder box = instance->get_value_and_holder(py::detail::get_type_info(typeid(GridBox)));
  if (!box.holder_constructed()) {
    throw py::type_error(
        "this kordavin.Grid was made by __new__ alone and holds no grid: make it with kordavin.Grid(cells)");
  }
  return box.value_ptr<GridBox>();
}

GridBox& SelfBox(py::handle self) {
  GridBox* const box = BoxOf(self);
  if (box == nullptr) throw py::type_error("expected a kordavin.Grid, not " + TypeName(self));
  return *box;
}

GridSource::GridSource(GridSource&& other) noexcept
    : kind_(other.kind_),
      hold_(other.hold_),
      cells_(other.cells_),
      columns_(other.columns_),
      box_(std::exchange(other.box_, nullptr)),
      name_(std::move(other.name_)),
      text_(other.text_),
      rows_(std::move(other.rows_)),
      converted_(std::move(other.converted_)),
      copied_(std::move(other.copied_)),
      codes_(other.codes_),
      m_(other.m_),
      n_(other.n_),
      item_(other.item_),
      code_kind_(other.code_kind_),
      held_(std::move(other.held_)),
      buffers_(std::move(other.buffers_)),
      packed_(std::move(other.packed_)) {}

GridSource::~GridSource() {
  if (box_ != nullptr) box_->readers.fetch_sub(1);
  for (const std::unique_ptr<Py_buffer>& buffer : buffers_) PyBuffer_Release(buffer.get());
}

GridSource GridSource::Of(py::handle grid, Hold hold) {
  GridSource s;
  s.hold_ = hold;
  PyObject* const o = grid.ptr();
  // Lists and tuples first, the commonest and the cheapest to tell; other
  // iterables last, after the forms that are iterable too.
  if (PyList_Check(o) || PyTuple_Check(o)) {  // NOLINT(bugprone-branch-clone)
    s.ReadRows(grid);
  } else if (GridBox* const box = BoxOf(grid)) {
    s.kind_ = Kind::kBox;
    s.held_.push_back(py::reinterpret_borrow<py::object>(grid));
    s.box_ = box;
    s.box_->readers.fetch_add(1);
    s.cells_ = std::int64_t{s.box_->grid.rows()} * s.box_->grid.columns();
    s.columns_ = s.box_->grid.columns();
  } else if (PyUnicode_Check(o) || PyBytes_Check(o)) {
    const std::string_view text = BytesOf(grid);
    s.held_.push_back(py::reinterpret_borrow<py::object>(grid));
    s.ReadTextBytes(text.data(), text.size(), PyUnicode_Check(o) ? "str" : "bytes");
  } else if (PyByteArray_Check(o) || (PyMemoryView_Check(o) && PyMemoryView_GET_BUFFER(o)->ndim == 1)) {
    std::string_view text;
    const std::string name = PyByteArray_Check(o) ? "bytearray" : "memoryview";
    s.HoldBuffer(grid, text, name);
    if (hold == Hold::kCopies) text = s.CopyOut(text);
    s.ReadTextBytes(text.data(), text.size(), name.c_str());
  } else if (IsArrayLike(grid)) {
    s.ReadArray(grid);
  } else if (PyIter_Check(o) || py::hasattr(grid, "__iter__")) {
    s.ReadRows(grid);
  } else {
    throw py::type_error(std::string(kForms) + "; got " + TypeName(grid));
  }
  return s;
}

void GridSource::ReadTextBytes(const char* data, std::size_t size, const char* name) {
  kind_ = Kind::kText;
  text_ = std::string_view(data, size);
  name_ = name;
  cells_ = static_cast<std::int64_t>(size);
}

// A C-contiguous buffer of bytes: a bytearray (which cannot be resized
// while exported) or a 1-D memoryview of an item of one byte.
void GridSource::HoldBuffer(py::handle object, std::string_view& view, const std::string& what) {
  buffers_.reserve(buffers_.size() + 1);  // so that an export taken is always kept, and released
  auto buffer = std::make_unique<Py_buffer>();
  if (PyObject_GetBuffer(object.ptr(), buffer.get(), PyBUF_FULL_RO) != 0) throw py::error_already_set();
  const bool bytes = buffer->ndim <= 1 && buffer->itemsize == 1 && PyBuffer_IsContiguous(buffer.get(), 'C');
  if (!bytes) {
    PyBuffer_Release(buffer.get());
    throw py::type_error(what + " is not a contiguous buffer of bytes (one dimension, items of one byte)");
  }
  view = std::string_view(static_cast<const char*>(buffer->buf), static_cast<std::size_t>(buffer->len));
  buffers_.push_back(std::move(buffer));
}

std::string_view GridSource::CopyOut(std::string_view bytes) {
  copied_.assign(bytes.begin(), bytes.end());
  for (const std::unique_ptr<Py_buffer>& buffer : buffers_) PyBuffer_Release(buffer.get());
  buffers_.clear();
  return std::string_view(copied_.data(), copied_.size());
}

// The iterable's rows, in order. A list's or a tuple's are borrowed (and
// held in `owned` unless `copies`: nothing runs that could change it while
// they are copied); an iterator's are made, and held in `owned`.
std::vector<PyObject*> GridSource::GatherRows(py::handle iterable, bool copies, std::vector<py::object>& owned) {
  std::vector<PyObject*> rows;
  PyObject* const o = iterable.ptr();
  if (PyList_CheckExact(o) || PyTuple_CheckExact(o)) {
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(o);
    PyObject** const items = PySequence_Fast_ITEMS(o);
    rows.assign(items, items + size);
    if (!copies) {
      owned.reserve(owned.size() + static_cast<std::size_t>(size));
      for (PyObject* row : rows) owned.push_back(py::reinterpret_borrow<py::object>(row));
    }
    return rows;
  }
  PyObject* iterator = PyObject_GetIter(o);
  if (iterator == nullptr) throw py::error_already_set();
  const py::object held_iterator = py::reinterpret_steal<py::object>(iterator);
  while (PyObject* item = PyIter_Next(iterator)) {
    owned.push_back(py::reinterpret_steal<py::object>(item));
    rows.push_back(item);
  }
  if (PyErr_Occurred()) throw py::error_already_set();
  return rows;
}

// Row k's cells as bytes: a str's (a character a cell, whatever its
// encoding), a bytes object's, or a buffer's (held).
std::string_view GridSource::RowCells(PyObject* row, std::size_t k) {
  std::string_view view;
  if (PyUnicode_CheckExact(row) && PyUnicode_IS_COMPACT_ASCII(row)) {  // its bytes, at hand
    return std::string_view(static_cast<const char*>(PyUnicode_DATA(row)),
                            static_cast<std::size_t>(PyUnicode_GET_LENGTH(row)));
  }
  if (PyUnicode_Check(row)) {
    view = BytesOf(row);
    if (static_cast<std::size_t>(PyUnicode_GET_LENGTH(row)) == view.size()) return view;
    std::string& cells = converted_.emplace_front();
    cells.reserve(static_cast<std::size_t>(PyUnicode_GET_LENGTH(row)));
    for (const char c : view) {
      if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // a continuation byte
      cells += CellOfCharacter(static_cast<unsigned char>(c));
    }
    return cells;
  }
  if (PyBytes_Check(row)) return BytesOf(row);
  if (PyByteArray_Check(row) || PyMemoryView_Check(row)) {
    HoldBuffer(row, view, "row " + std::to_string(k));
    return view;
  }
  throw py::type_error("row " + std::to_string(k) + " is " + TypeName(row) +
                       ": rows are str, bytes, bytearray or memoryview, all of one kind of grid");
}

// Hold::kCopies: every row's bytes copied into copied_, the buffer exports
// let go.
void GridSource::CopyRowsOut() {
  copied_.resize(static_cast<std::size_t>(cells_));
  std::size_t at = 0;
  for (std::string_view& view : rows_) {
    std::copy(view.begin(), view.end(), copied_.begin() + static_cast<std::ptrdiff_t>(at));
    view = std::string_view(copied_.data() + at, view.size());
    at += view.size();
  }
  for (const std::unique_ptr<Py_buffer>& buffer : buffers_) PyBuffer_Release(buffer.get());
  buffers_.clear();
}

void GridSource::ReadRows(py::handle iterable) {
  kind_ = Kind::kRows;
  // Every row is held until the grid is built: an iterator may make each
  // row anew and drop it at the next step, and another thread may change a
  // list while the search runs without the GIL. Held are the row objects
  // themselves, or with Hold::kCopies, copies of their bytes (the objects
  // then only until they are copied).
  const bool copies = hold_ == Hold::kCopies;
  std::vector<py::object> made;  // rows an iterator made, while they are copied
  const std::vector<PyObject*> rows = GatherRows(iterable, copies, copies ? made : held_);
  const std::size_t count = rows.size();
  if (count > 0 && !IsRow(rows[0])) {
    // Rows of numbers (a list of lists, of arrays): NumPy's to read.
    py::list as_list(count);
    for (std::size_t k = 0; k < count; ++k) as_list[k] = py::reinterpret_borrow<py::object>(rows[k]);
    ReadArray(as_list);
    return;
  }
  rows_.reserve(count);
  columns_ = 0;
  // A batch's rows are seldom in cache (each object's header is a miss):
  // each is fetched a few rows ahead, its first bytes too (bench/calls.py
  // --many: 2.0 us a 50 x 50 grid on the calling thread, from 2.6).
  constexpr std::size_t kAhead = 6;
  for (std::size_t k = 0; copies && k < std::min(kAhead, count); ++k) __builtin_prefetch(rows[k]);
  for (std::size_t k = 0; k < count; ++k) {
    if (copies && k + kAhead < count) {
      __builtin_prefetch(rows[k + kAhead]);
      __builtin_prefetch(reinterpret_cast<const char*>(rows[k + kAhead]) + 64);
    }
    const std::string_view view = RowCells(rows[k], k);
    cells_ += static_cast<std::int64_t>(view.size());
    columns_ = std::max(columns_, static_cast<std::int64_t>(view.size()));
    rows_.push_back(view);
  }
  if (rows_.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw kordavin::Error("grid: more than 2147483647 rows or columns");
  }
  if (copies) CopyRowsOut();
}

void GridSource::ReadArray(py::handle array_like) {
  NeedNumpy(("a grid given as " + TypeName(array_like) + " (read as an array)").c_str());
  const py::module_ numpy = py::module_::import("numpy");
  py::object array;
  if (py::isinstance<py::array>(array_like)) {
    array = py::reinterpret_borrow<py::object>(array_like);
  } else {
    try {
      array = numpy.attr("asarray")(array_like);
    } catch (py::error_already_set& e) {
      if (!e.matches(PyExc_ValueError) && !e.matches(PyExc_TypeError)) throw;
      throw py::type_error("a grid given as " + TypeName(array_like) +
                           " is no array of two dimensions: " + std::string(py::str(e.value())));
    }
  }
  const py::array a = py::reinterpret_borrow<py::array>(array);
  const py::dtype dtype = a.dtype();
  const char kind = dtype.kind();
  const bool characters = (kind == 'S' && dtype.itemsize() == 1) || (kind == 'U' && dtype.itemsize() == 4);
  if (a.ndim() == 1 && (kind == 'S' || kind == 'U')) {  // an array of row strings
    ReadRows(a.attr("tolist")());
    return;
  }
  if (a.ndim() != 2) {
    throw py::type_error("a grid array has two dimensions; this one has shape " +
                         std::string(py::str(a.attr("shape"))));
  }
  if (!(kind == 'b' || kind == 'i' || kind == 'u' || characters)) {
    const auto given = std::string(py::str(py::handle(dtype)));
    throw py::type_error(
        "a grid array holds cell codes (integers or bool) or single characters (dtype S1 or U1), not " + given);
  }
  if (a.shape(0) > std::numeric_limits<std::int32_t>::max() || a.shape(1) > std::numeric_limits<std::int32_t>::max()) {
    throw kordavin::Error("grid: more than 2147483647 rows or columns");
  }
  // Read in place where the array is in C order, aligned (codes are read
  // as integers of their width) and in native byte order; else a copy so.
  constexpr int kAligned = 0x0100;  // NumPy's NPY_ARRAY_ALIGNED
  const bool native = dtype.itemsize() == 1 || dtype.attr("isnative").cast<bool>();
  const bool in_place = (a.flags() & py::array::c_style) != 0 && (a.flags() & kAligned) != 0 && native;
  const py::array contiguous =
      in_place ? a : py::array(numpy.attr("require")(a, dtype.attr("newbyteorder")("="), "CA"));
  m_ = a.shape(0);
  n_ = a.shape(1);
  cells_ = m_ * n_;
  columns_ = n_;
  const auto* data = static_cast<const char*>(contiguous.data());
  // NumPy's array of a list (the rows of a list of lists) is new; any
  // other may be the caller's memory, which it may refill for its next
  // grid before this one is solved.
  const bool fresh = !in_place || PyList_Check(array_like.ptr());
  if (hold_ == Hold::kCopies && !fresh) {
    data = CopyOut(std::string_view(data, static_cast<std::size_t>(contiguous.nbytes()))).data();
  } else {
    held_.push_back(contiguous);
  }
  if (kind == 'S') {  // a byte a cell, read in place
    kind_ = Kind::kRows;
    rows_.reserve(static_cast<std::size_t>(m_));
    for (std::int64_t i = 0; i < m_; ++i) rows_.emplace_back(data + i * n_, static_cast<std::size_t>(n_));
  } else if (kind == 'U') {  // a code point a cell
    kind_ = Kind::kRows;
    rows_.reserve(static_cast<std::size_t>(m_));
    for (std::int64_t i = 0; i < m_; ++i) {
      std::string& cells = converted_.emplace_front(static_cast<std::size_t>(n_), '0');
      for (std::int64_t j = 0; j < n_; ++j) {
        std::uint32_t c = 0;
        std::memcpy(&c, data + 4 * (i * n_ + j), 4);
        cells[static_cast<std::size_t>(j)] = CellOfCharacter(c);
      }
      rows_.push_back(cells);
    }
  } else {
    kind_ = Kind::kCodes;
    codes_ = data;
    item_ = static_cast<int>(dtype.itemsize());
    code_kind_ = kind;
  }
}

// A row of `item`-byte integer codes, signed or not, into cells.
template <bool kSigned>
void RowCodesToCells(const char* row, std::int64_t item, std::int64_t i, std::int64_t n, char* out) {
  auto as = [&](auto zero) {
    using T = std::conditional_t<kSigned, std::make_signed_t<decltype(zero)>, decltype(zero)>;
    CodesToCells(reinterpret_cast<const T*>(row), i, n, out);
  };
  switch (item) {
    case 1:
      return as(std::uint8_t{});
    case 2:
      return as(std::uint16_t{});
    case 4:
      return as(std::uint32_t{});
    default:
      return as(std::uint64_t{});
  }
}

// Rows up to kOneBuffer cells in all are converted into one buffer and
// made a grid at once; larger grids a row at a time, in memory of a row.
constexpr std::int64_t kOneBuffer = std::int64_t{1} << 20;

kordavin::Grid GridSource::PackCodes() const {
  const bool at_once = m_ * n_ <= kOneBuffer;
  std::optional<kordavin::Grid> grid;
  if (!at_once) grid.emplace(static_cast<std::int32_t>(m_), static_cast<std::int32_t>(n_));
  std::string cells(static_cast<std::size_t>(at_once ? m_ * n_ : n_), '0');
  const auto* base = static_cast<const char*>(codes_);
  for (std::int64_t i = 0; i < m_; ++i) {
    const char* row = base + i * n_ * item_;
    char* out = cells.data() + (at_once ? i * n_ : 0);
    if (code_kind_ == 'b') {
      BoolsToCells(reinterpret_cast<const std::uint8_t*>(row), n_, out);
    } else if (code_kind_ == 'u') {
      RowCodesToCells<false>(row, item_, i, n_, out);
    } else {
      RowCodesToCells<true>(row, item_, i, n_, out);
    }
    if (!at_once) grid->SetRow(static_cast<std::int32_t>(i), cells);
  }
  if (!at_once) return std::move(*grid);
  if (m_ == 0) return kordavin::Grid(0, static_cast<std::int32_t>(n_));
  std::vector<std::string_view> rows;
  rows.reserve(static_cast<std::size_t>(m_));
  for (std::int64_t i = 0; i < m_; ++i) rows.emplace_back(cells.data() + i * n_, static_cast<std::size_t>(n_));
  return kordavin::Grid::FromRows(rows);
}

const kordavin::Grid& GridSource::Pack() {
  if (kind_ == Kind::kBox) return box_->grid;
  if (!packed_) {
    switch (kind_) {
      case Kind::kText: {
        // The program reads "0000\n1110\n..." as a grid of 0 rows, and so
        // does FromText; here that is far likelier rows pasted without
        // their size line than a grid meant empty, so it is refused.
        kordavin::Grid grid = kordavin::Grid::FromText(text_, name_);
        if ((grid.rows() == 0 || grid.columns() == 0) && MoreAfterSize(text_)) {
          throw kordavin::Error(name_ + ": the text reads as a grid of " + std::to_string(grid.rows()) + " x " +
                                std::to_string(grid.columns()) +
                                " cells, yet goes on after its size: a grid's text starts with its size line \"M N\", "
                                "and rows alone are passed as a list of str (text.split())");
        }
        packed_.emplace(std::move(grid));
        break;
      }
      case Kind::kCodes:
        packed_.emplace(PackCodes());
        break;
      default:  // rows; an array of no rows keeps its columns
        packed_.emplace(rows_.empty() ? kordavin::Grid(0, static_cast<std::int32_t>(n_))
                                      : kordavin::Grid::FromRows(rows_));
        break;
    }
  }
  return *packed_;
}

void GridSource::Drop() { packed_.reset(); }

std::int64_t GridSource::rows() const {
  switch (kind_) {
    case Kind::kBox:
      return box_->grid.rows();
    case Kind::kText:
      return -1;
    case Kind::kCodes:
      return m_;
    case Kind::kRows:
      break;
  }
  return rows_.empty() ? m_ : static_cast<std::int64_t>(rows_.size());
}

kordavin::Grid GridSource::Take() {
  if (kind_ == Kind::kBox) return box_->grid;
  Pack();
  kordavin::Grid grid = std::move(*packed_);
  packed_.reset();
  return grid;
}

}  // namespace kordavin::python
