// grid_source.h - a grid in any form the Python module takes, read under
// the GIL into views that stay valid without it, and packed into bits with
// or without it.
//
// The forms (one rule, the package's docstring says it to users):
//   - a kordavin.Grid (GridBox): searched as it is, no copy;
//   - the input file's text: str (its UTF-8 bytes, as the program reads a
//     file saved in UTF-8), bytes, bytearray, or a 1-D memoryview;
//   - rows: any iterable (a list, a tuple, their subclasses, a generator)
//     of str (a character a cell: '1' blocked, '#', anything else open),
//     bytes, bytearray or memoryview (a byte a cell, the same meaning);
//   - an array: anything numpy.asarray takes (an ndarray, a list of lists
//     of numbers), two dimensions, holding cell codes as integers or bool
//     (0 open, 1 blocked, 2 '#'; True blocked), or single characters as
//     dtype S1 or U1 (the meaning of rows).
// Contract: Of() reads the object and holds every Python object whose
// memory a view points into (each row an iterator yields, a buffer
// export, a contiguous copy of an array), so that nothing the views read
// can be freed or resized until the source is destroyed, which must happen
// with the GIL held. Pack() touches no Python object: it may run without
// the GIL, on any thread, at once on different sources. A refused object
// raises TypeError naming what was given and what is taken; a bad cell code
// raises kordavin.Error naming the value, its row and its column (at Pack).
// Cost: Of() is O(rows) (a non-ASCII str row and a U1 array are converted,
// O(cells)); Pack() one pass over the cells, none for a Grid.
// Tested by tests/python/test_kordavin.py (every form, every refusal, a
// list subclass whose iterator makes new rows).
#pragma once

#include <pybind11/pybind11.h>

#include <kordavin/kordavin.h>

#include <atomic>
#include <cstdint>
#include <forward_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kordavin::python {

namespace py = pybind11;

// The UTF-8 bytes of a str (its own: it keeps them while it lives), or of
// a bytes object.
std::string_view BytesOf(py::handle text);

// The Python class kordavin.Grid: a grid packed once, for many questions.
// `readers` counts the searches that read it without the GIL; while there
// are any, changing a cell is refused (BufferError), as NumPy and
// bytearray refuse to resize an exported buffer.
struct GridBox {
  explicit GridBox(kordavin::Grid g) : grid(std::move(g)) {}
  kordavin::Grid grid;
  std::atomic<int> readers{0};
};

// The GridBox of `object`, or null where it is no kordavin.Grid. A Grid
// made by __new__ alone, whose __init__ never ran, holds no GridBox: a
// TypeError, never a read of memory that holds none.
GridBox* BoxOf(py::handle object);
// The same for `self`, which must be a kordavin.Grid.
GridBox& SelfBox(py::handle self);

// The cell that a character of a row stands for: '1' blocked and '#' as
// they are, anything else open ('0').
inline char CellOfCharacter(std::uint32_t c) { return c == '1' || c == '#' ? static_cast<char>(c) : '0'; }
// What a cell code may be, for the messages that refuse one.
inline constexpr char kCellCodes[] = "a cell code is 0 (open), 1 (blocked) or 2 ('#')";

class GridSource {
 public:
  // How rows are held: the row objects themselves, their bytes read in
  // place (a single call); or copies of their bytes, the objects let go at
  // once (a batch, whose workers on other processors would otherwise share
  // every row object's cache line with the calling thread, and whose
  // caller may refill a buffer for its next grid before this one is
  // solved: with kCopies an array, bytearray or memoryview is copied too,
  // but for an array that NumPy made of a list, which is the source's own).
  enum class Hold { kViews, kCopies };
  // Reads `grid` (GIL held). TypeError for an object that is no grid.
  static GridSource Of(py::handle grid, Hold hold = Hold::kViews);

  GridSource(GridSource&&) noexcept;
  GridSource& operator=(GridSource&&) = delete;
  ~GridSource();

  // The grid in bits: the GridBox's own, or made on the first call and kept.
  // kordavin::Error for a text that is not a grid or a bad cell code.
  const kordavin::Grid& Pack();
  // The grid in bits, for a GridBox of its own: a copy of a GridBox's, else
  // what Pack makes, moved out (Pack must not be called after).
  kordavin::Grid Take();
  // Frees what Pack made (a batch keeps its sources to the end, not their
  // bits); a later Pack makes it again.
  void Drop();
  // About how many cells the grid has (a text: its bytes), to weigh whether
  // releasing the GIL pays.
  std::int64_t cells() const { return cells_; }
  // The grid's columns, or -1 where they are not known before packing (a
  // text).
  std::int64_t columns() const { return columns_; }
  // Its rows, or -1 likewise.
  std::int64_t rows() const;

 private:
  GridSource() = default;
  enum class Kind { kBox, kText, kRows, kCodes };
  void ReadRows(py::handle iterable);
  static std::vector<PyObject*> GatherRows(py::handle iterable, bool copies, std::vector<py::object>& owned);
  std::string_view RowCells(PyObject* row, std::size_t k);
  void CopyRowsOut();
  void ReadArray(py::handle array_like);
  void ReadTextBytes(const char* data, std::size_t size, const char* name);
  void HoldBuffer(py::handle object, std::string_view& view, const std::string& what);
  // Hold::kCopies: `bytes` (the whole grid's) copied into copied_, the
  // buffer exports let go; the copy's view.
  std::string_view CopyOut(std::string_view bytes);
  kordavin::Grid PackCodes() const;

  Kind kind_ = Kind::kRows;
  Hold hold_ = Hold::kViews;
  std::int64_t cells_ = 0;
  std::int64_t columns_ = -1;
  GridBox* box_ = nullptr;  // kBox: its readers counted up while this lives
  std::string name_;        // kText: what the messages call the text
  std::string_view text_;
  std::vector<std::string_view> rows_;        // kRows: a view a row
  std::forward_list<std::string> converted_;  // rows that could not be read in place
  std::vector<char>
      copied_;  // Hold::kCopies: every row's bytes (never inline, as a short string is: views survive a move)
  // kCodes: a C-contiguous array of m x n codes, `item` bytes each.
  const void* codes_ = nullptr;
  std::int64_t m_ = 0, n_ = 0;
  int item_ = 1;
  char code_kind_ = 'u';                             // 'b' bool, 'u' unsigned, 'i' signed
  std::vector<py::object> held_;                     // objects the views point into
  std::vector<std::unique_ptr<Py_buffer>> buffers_;  // exports, released at the end
  std::optional<kordavin::Grid> packed_;
};

}  // namespace kordavin::python
