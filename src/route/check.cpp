// check.cpp - the route check, a cell at a time. See check.h.
#include "route/check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace kordavin::internal {
namespace {

std::string Text(std::int64_t i, std::int64_t j) { return "(" + std::to_string(i) + ", " + std::to_string(j) + ")"; }

// The checks of check.h, one cell at a time.
class Checker {
 public:
  Checker(const Grid& grid, bool keep) : grid_(grid), keep_(keep) {}

  // Keeps the first fault only. Later cells are still counted, so the slide count covers the whole
  // route, but they are neither checked nor stored.
  void Add(RouteCell c) {
    ++count_;
    if (!fault_.empty()) return;
    // The bounds come first: the grid lookups in Slide and the narrowing to 32 bits below rely on
    // both coordinates lying inside the grid.
    if (c.i < 0 || c.i >= grid_.m || c.j < 0 || c.j >= grid_.n) {
      fault_ = "line " + std::to_string(c.line) + ": cell " + c.text + " lies outside the " + std::to_string(grid_.m) +
               " x " + std::to_string(grid_.n) + " grid";
    } else if (count_ == 1) {
      if (c.i != 0) fault_ = "the start " + c.text + " is not in the first row";
    } else {
      // count_ already includes c, so the second cell ends slide 1. last_ is set by then, as each
      // earlier fault-free call stored its cell.
      fault_ = Slide(count_ - 1, *last_, c);
    }
    if (keep_ && fault_.empty()) cells_.push_back({static_cast<std::int32_t>(c.i), static_cast<std::int32_t>(c.j)});
    last_ = std::move(c);
  }

  // The verdict, once every cell is in.
  CheckedRoute Finish(std::int64_t stated, std::string_view stated_text) {
    CheckedRoute route;
    route.slides = count_ - 1;
    route.fault = fault_;
    // Tested before last_ is read, which is empty when no cell came. Such a route reports -1
    // slides with this fault.
    if (route.fault.empty() && count_ < 2) {
      route.fault = "a route needs a start and at least one slide, this one has " + std::to_string(count_) +
                    (count_ == 1 ? " cell" : " cells");
    } else if (route.fault.empty() && last_->i != grid_.m - 1) {
      route.fault = "the last cell " + last_->text + " is not in the last row";
    } else if (route.fault.empty() && stated != route.slides) {
      route.fault =
          "the first line says " + std::string(stated_text) + " slides, the route has " + std::to_string(route.slides);
    }
    // Cells go out only with a valid route, and are moved, so Finish is to be called once.
    if (route.fault.empty()) route.cells = std::move(cells_);
    return route;
  }

 private:
  // Why slide k from a to b (both in the grid) is not one, or "".
  std::string Slide(std::int64_t k, const RouteCell& a, const RouteCell& b) const {
    const std::int64_t di = b.i - a.i, dj = b.j - a.j;
    const std::string slide = "slide " + std::to_string(k) + " from " + a.text + " to " + b.text;
    if (di == 0 && dj == 0) return slide + " does not move";
    if (di != 0 && dj != 0 && std::llabs(di) != std::llabs(dj)) {
      return slide + " is not straight along a row, a column or a diagonal";
    }
    // Not zero, since a slide that does not move has returned above; the divisions below need
    // that. From (0, 5) to (3, 2), di = 3 and dj = -3 give length 3 and the step (1, -1), so the
    // loop looks at (1, 4), (2, 3) and (3, 2).
    const std::int64_t length = std::max(std::llabs(di), std::llabs(dj));
    const std::int64_t si = di / length, sj = dj / length;
    for (std::int64_t t = 1; t <= length; ++t) {
      const std::int64_t i = a.i + t * si, j = a.j + t * sj;
      if (!grid_.Open(i, j)) {
        return slide + (t == length ? " stops on blocked cell " : " passes over blocked cell ") + Text(i, j);
      }
    }
    // Only the end cell is tested for '#', after the whole path proved open, so a blocked cell on
    // the way is the fault named first.
    if (grid_.Hash(b.i, b.j)) return slide + " stops on '#' cell " + b.text + ", where no slide may stop";
    return "";
  }

  const Grid& grid_;
  const bool keep_;
  std::int64_t count_ = 0;
  std::optional<RouteCell> last_;
  std::string fault_;
  std::vector<Position> cells_;
};

}  // namespace

CheckedRoute CheckRoute(const Grid& grid, Input& in, bool keep_cells) {
  RouteReader reader(in);
  Checker checker(grid, keep_cells);
  // Read to the end even after a fault: a malformed text is told apart
  // from an invalid route wherever its fault lies.
  while (std::optional<RouteCell> cell = reader.Next()) checker.Add(std::move(*cell));
  // Asked only once the reader has run to its end. This verdict bypasses Finish, whose complaint
  // about too few cells would hide it.
  if (reader.no_solution()) {
    CheckedRoute route;
    route.no_solution = true;
    route.fault = "the route says NO SOLUTION";
    return route;
  }
  return checker.Finish(reader.stated(), reader.stated_text());
}

CheckedRoute CheckRoute(const Grid& grid, std::string_view text, const std::string& name, bool keep_cells) {
  Input in(text, name);
  return CheckRoute(grid, in, keep_cells);
}

}  // namespace kordavin::internal
