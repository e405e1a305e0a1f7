// lee.cpp - the wave search on bit rows. See lee.h for the contract.
//
// Why a slide may stop at any cell recorded before this wave: that cell sends
// (in this wave) or has sent (in its own) a slide in every direction, which
// walks on over every open cell up to the same wall and records each one not
// yet recorded; walking on would record nothing more, one wave late at best.
// A slide must not stop at a cell recorded in this wave: those cells lie on
// slides of this wave, and what lies beyond them is reached in this wave too.
//
// '#' cells never send slides, so they cannot stop slides that way. Instead
// each '#' cell keeps one bit per axis: a slide along that axis, in either
// sense, has walked over it. A later slide along the axis may stop there:
// - in the same sense, the earlier slide walked on over everything beyond;
// - in the opposite sense, the earlier slide came from beyond, from a front
//   cell, and recorded every open non-'#' cell in between, so walking on
//   meets only '#' cells before a recorded cell or that front cell.
// Either way walking on records nothing, and each '#' cell is walked at most
// twice per axis: the search stays linear on grids full of '#'.
//
// The first row's cells are all starts: they count as recorded (every one is
// a stopping place for later slides, '#' cells swept on every axis), which
// only leaves out re-recording them, since they send their slides in wave 0.
// With one row the first row is the goal, which Lee answers directly.
//
// Bookkeeping: the cells recorded before a wave are the kSeen bits and the
// front's, and a slide stops at either. A per-cell wave moves each front cell
// into kSeen as it takes the cell up (its cache line is at hand then); a
// bit-row wave merges its front after both passes. The next wave's cells are
// listed (per-cell waves) or noted word by word with their bits (bit-row
// waves), so that a per-cell wave finds its front without reading the grid.
//
// Why the search from both ends is exact (no '#' cells). A slide from open
// cell x to open cell y can be taken back from y to x, so the search from the
// last row's open cells records, wave by wave, the cells within 1, 2, ...
// slides of them, as the first row's search does from the first row. Only a
// start may be blocked, and it never ends a slide. The first row's search
// runs its first wave alone; after that each round runs a top wave and, while
// those are large, a bottom wave, and every wave of either side is checked,
// the top's first, for a cell of its new front that the other side has
// recorded. Say the first such check follows the top wave
// that records the cells a slides from the first row (a >= 2, as the first
// wave runs alone), the bottom having recorded those within b slides of the
// last row: a sequence of a + b slides exists. None of L < a + b does: its
// cell after a - 1 slides (L >= a - 1, or the top would have reached the
// last row in an earlier wave) is an open cell within a - 1 slides of the
// top and b of the bottom, and the check of whichever side recorded it later
// would have stopped. Likewise after a bottom wave, with b + 1. The answer
// is L - 1, and waves count from 0.
//
// The search from the last row may hold only the last h rows. Its waves are
// those of the whole grid until one of its slides would cross into row
// m - h - 1: that slide passes over an open cell of row m - h first, which
// it gains (a recorded cell there was gained in an earlier wave). So it stops
// at its first gain in row m - h, its last wave unfinished and unused, and
// the first row's search goes on alone. The same holds for the rows it has
// copied so far (BothEnds), which grow ahead of it: at a gain in the first
// of them, it starts again with all h rows copied.
//
// RowAvx2 repeats the word-by-word row loop of a pass four words at a time,
// for grids without '#' (the swept bits of '#' cells stay word by word). It
// serves the rows that hold or receive the front, which span the whole row;
// rows that only carry slides on span a few words, where the call would cost
// more than it saves (40% more time on the spiral family when tried), and
// keep the scalar loop.
#include "lee.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "directions.h"

#ifdef __linux__
#include <sched.h>   // sched_getaffinity
#include <unistd.h>  // sysconf
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define KORDAVIN_X86 1  // the AVX2 row below uses 64-bit lane moves
#endif

namespace kordavin {

void AllocateSearch(Grid& g) {
  const std::size_t cells = static_cast<std::size_t>(g.m) * static_cast<std::size_t>(g.n);
  const std::size_t capacity = std::min(kListCapacity, std::max<std::size_t>(cells, 1));
  g.c1.Allocate(capacity);
  g.c2.Allocate(capacity);
  // Each carry row is rounded up to whole groups of four words, for the
  // AVX2 passes.
  if (g.m >= 2) g.carry.assign(3 * ((g.W + 3) & ~std::size_t{3}), 0);
  // A word may gain cells in both passes of a wave, so up to two notes each.
  const std::size_t notes = std::min<std::size_t>(kListCapacity, 2 * static_cast<std::size_t>(g.m) * g.W) + 1;
  g.notes_front.Allocate(notes);
  g.notes_next.Allocate(notes);
}

namespace {

#ifdef KORDAVIN_X86
// [a.3, b.0, b.1, b.2]: b's lanes moved one up, a's last lane below them.
__attribute__((target("avx2"))) inline __m256i LanesUp(__m256i a, __m256i b) {
  return _mm256_alignr_epi8(b, _mm256_permute2x128_si256(a, b, 0x21), 8);
}
// The words p[0], p[4], p[8], p[12]: one slot of four word positions.
// Built in registers: four scalar stores read back as one vector would
// stall the load.
__attribute__((target("avx2"))) inline __m256i EveryFourth(const std::uint64_t* p) {
  const __m128i lo = _mm_insert_epi64(_mm_cvtsi64_si128(static_cast<long long>(p[0])), static_cast<long long>(p[4]), 1);
  const __m128i hi = _mm_insert_epi64(_mm_cvtsi64_si128(static_cast<long long>(p[8])), static_cast<long long>(p[12]), 1);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}
// [x, 0, 0, 0] and [0, 0, 0, x].
__attribute__((target("avx2"))) inline __m256i InLane0(std::uint64_t x) {
  return _mm256_zextsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(x)));
}
__attribute__((target("avx2"))) inline __m256i InLane3(std::uint64_t x) {
  return _mm256_permute4x64_epi64(InLane0(x), 0x3F);
}
// FillDown (below) in each of four lanes.
__attribute__((target("avx2"))) inline __m256i FillDown4(__m256i g, __m256i p) {
  for (int shift = 1; shift < 64; shift *= 2) {
    g = _mm256_or_si256(g, _mm256_and_si256(p, _mm256_srli_epi64(g, shift)));
    p = _mm256_and_si256(p, _mm256_srli_epi64(p, shift));
  }
  return g;
}
// [b.1, b.2, b.3, c.0]: b's lanes moved one down, c's first lane above them.
__attribute__((target("avx2"))) inline __m256i LanesDown(__m256i b, __m256i c) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(b, c, 0x21), b, 8);
}
#endif

// Axis of each direction: 0 vertical, 1 horizontal, 2 anti-diagonal, 3 diagonal.
constexpr int kAxis[8] = {0, 2, 1, 3, 0, 2, 1, 3};

// Cells reachable from `g` by moving towards lower bits through `p`
// (occluded fill, six doubling steps).
inline std::uint64_t FillDown(std::uint64_t g, std::uint64_t p) {
  g |= p & (g >> 1);
  p &= p >> 1;
  g |= p & (g >> 2);
  p &= p >> 2;
  g |= p & (g >> 4);
  p &= p >> 4;
  g |= p & (g >> 8);
  p &= p >> 8;
  g |= p & (g >> 16);
  p &= p >> 16;
  return g | (p & (g >> 32));
}

class Waves {
 public:
  // The program's search; or, with from_last_row, the search from the open
  // cells of the last row of a grid whose first row is row `origin` of the
  // instance (see BothEnds), which stops on reaching its goal row when it
  // has one (SetGoalRow).
  Waves(Grid& g, const LeeOptions& options, bool from_last_row = false, std::int64_t origin = 0)
      : g_(g),
        m_(g.m),
        n_(g.n),
        W_(static_cast<std::int64_t>(g.W)),
        ratio_(options.cells_per_word),
        carry_(g.carry),
        A_(g.cells.data()),
        B_(g.hashes.data()),
        fs_(g.front_slot),
        ns_(g.next_slot),
        list_capacity_(static_cast<std::int64_t>(std::min(options.list_capacity, g.c1.size()))),
        notes_capacity_(std::min(static_cast<std::int64_t>(options.list_capacity),
                                 static_cast<std::int64_t>(g.notes_next.size()) - 1)),
        avx2_(!options.portable_passes && PassesHaveAvx2()),
        from_last_row_(from_last_row),
        goal_row_(from_last_row ? -1 : g.m - 1),
        origin_(origin) {
    for (std::int64_t lane = 0; lane < 4; ++lane) {
      tail_valid_[lane] = (W_ % 4 == 0 || lane < W_ % 4) ? ~std::uint64_t{0} : 0;
    }
  }

  // The first row as wave 0's front; returns 0 or 1 when that already
  // answers (an empty grid, one row), else -1: waves are to run.
  int Begin() {
    g_.V = -1;
    g_.K = g_.L = 0;
    if (m_ == 0 || n_ == 0) return 0;
    g_.V = 0;
    if (m_ == 1) return OneRow();
    Start();
    g_.V = -1;
    return -1;
  }

  // One wave: true when it reached the goal row (the last row, or the first
  // row of a search from the last row); the wave is then left unfinished,
  // with the cells recorded before it still Seen or Front.
  bool Wave() {
    ++g_.V;
    nlo_ = m_;
    nhi_ = -1;
    nsize_ = 0;
    g_.L = 0;
    nlist_ = true;
    nnotes_ = 0;
    // The per-cell step costs a step per cell walked; the bit rows about a
    // word per row spanned, twice. Steps per front cell are estimated from
    // the last per-cell wave, drifting back to a short-slide guess while
    // bit rows run, so that a change in the grid is noticed.
    bool per_cell = static_cast<double>(fsize_) * steps_per_cell_ <= ratio_ * SpanWords();
    if (per_cell && !flist_) per_cell = ListFront();
    bool found;
    if (per_cell) {
      ++g_.per_cell_waves;
      nnotes_ = kNoNotes;  // the list serves instead
      steps_ = 0;
      found = B_ != nullptr ? CellStep<true>() : CellStep<false>();
      steps_per_cell_ = std::max(1.0, static_cast<double>(steps_) / std::max(1, g_.K));
    } else {
      steps_per_cell_ = std::max(kGuessedSteps, 0.9 * steps_per_cell_);
      ++g_.bit_row_waves;
      nlist_ = false;
      found = B_ != nullptr ? BitStep<true>() : BitStep<false>();
    }
    if (found) return true;
    Finish(per_cell);
    return false;
  }

  // A cell gained in row `row` of this grid ends the search (-1: none); for
  // the search from the last row, which has none unless set.
  void SetGoalRow(std::int64_t row) { goal_row_ = row; }

  // Waves until one reaches the goal row (1) or none gains a cell (0).
  int RunToEnd() {
    while (!Exhausted()) {
      if (Wave()) return 1;
    }
    return 0;
  }

  // No cell was gained by the last wave: no wave will gain one.
  bool Exhausted() const { return fsize_ == 0; }

  // Steps the next wave will take, about: cells walked or words passed.
  double NextWaveWork() const {
    return std::min(static_cast<double>(fsize_) * steps_per_cell_, 2 * SpanWords());
  }

  // In the instance's rows: the rows that hold the front, and those that
  // hold any recorded cell.
  std::int64_t front_lo() const { return origin_ + flo_; }
  std::int64_t front_hi() const { return origin_ + fhi_; }
  std::int64_t reach_lo() const { return origin_ + reach_lo_; }
  std::int64_t reach_hi() const { return origin_ + reach_hi_; }

  // Calls visit(i, w, bits) for the front's cells in the instance's rows
  // [lo, hi], a word (or part of one) at a time, until visit returns true;
  // returns whether it did. Reads the list or the notes of the front where
  // there are some, so that a front scattered over many rows costs its
  // size, not its span.
  template <class Visit>
  bool AnyFrontWord(std::int64_t lo, std::int64_t hi, Visit visit) const {
    lo -= origin_;
    hi -= origin_;
    if (flist_) {
      for (std::int32_t s = 0; s < g_.K; ++s) {
        const Position p = g_.c1[static_cast<std::size_t>(s)];
        if (p.i >= lo && p.i <= hi && visit(origin_ + p.i, p.j >> 6, Grid::BitOf(p.j))) return true;
      }
      return false;
    }
    if (fnotes_ != kNoNotes) {
      for (std::int64_t k = 0; k < fnotes_; ++k) {
        const WordNote& note = g_.notes_front[static_cast<std::size_t>(k)];
        if (note.i >= lo && note.i <= hi && visit(origin_ + note.i, note.w, note.bits)) return true;
      }
      return false;
    }
    for (std::int64_t i = std::max(lo, flo_); i <= std::min(hi, fhi_); ++i) {
      for (std::int64_t w = 0; w < W_; ++w) {
        if (visit(origin_ + i, w, Front(i * W_ + w))) return true;
      }
    }
    return false;
  }
  // Word w of the instance's row i (which this grid holds): the cells
  // recorded before the front, and those with the front.
  std::uint64_t SeenWord(std::int64_t i, std::int64_t w) const { return Seen((i - origin_) * W_ + w); }
  std::uint64_t RecordedWord(std::int64_t i, std::int64_t w) const {
    const std::int64_t at = (i - origin_) * W_ + w;
    return Seen(at) | Front(at);
  }

 private:
  // The words of word position `at` (see grid.h).
  std::uint64_t Pass(std::int64_t at) const { return A_[4 * at + kPass]; }
  std::uint64_t& Seen(std::int64_t at) const { return A_[4 * at + kSeen]; }
  std::uint64_t& Front(std::int64_t at) const { return A_[4 * at + fs_]; }
  std::uint64_t& Next(std::int64_t at) const { return A_[4 * at + ns_]; }
  std::uint64_t HashWord(std::int64_t at) const { return B_[4 * at + kHash]; }
  // The swept bits of '#' cells along `axis`; the vertical axis uses kSeen.
  std::uint64_t& Swept(int axis, std::int64_t at) const {
    return axis == 0 ? A_[4 * at + kSeen] : B_[4 * at + axis];
  }

  // One row: every open non-'#' cell is reached in wave 0 by the slide along
  // the row from its neighbour, a start; with n = 1 there is no slide at all.
  int OneRow() {
    if (n_ < 2) return 0;
    for (std::int64_t w = 0; w < W_; ++w) {
      const std::uint64_t h = B_ != nullptr ? HashWord(w) : 0;
      if (Pass(w) & ~h) return 1;
    }
    return 0;
  }

  // Wave 0's front is the whole first row; it counts as recorded. From the
  // last row, the front is its open cells (there are no '#' cells then).
  void Start() {
    const std::int64_t i = from_last_row_ ? m_ - 1 : 0;
    fsize_ = 0;
    for (std::int64_t w = 0; w < W_; ++w) {
      const std::int64_t bits = std::min<std::int64_t>(64, n_ - 64 * w);
      std::uint64_t row = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
      if (from_last_row_) row &= Pass(i * W_ + w);
      Front(i * W_ + w) = row;
      Seen(i * W_ + w) = row;
      fsize_ += std::popcount(row);
      if (B_ != nullptr) {
        for (int a = 1; a < 4; ++a) Swept(a, w) = HashWord(w);
      }
    }
    flo_ = fhi_ = reach_lo_ = reach_hi_ = i;
    flist_ = false;
    fnotes_ = 0;  // the row as notes, when they have room
    for (std::int64_t w = 0; w < W_ && fnotes_ <= notes_capacity_; ++w) {
      g_.notes_front[static_cast<std::size_t>(fnotes_++)] = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(w),
                                                             Front(i * W_ + w)};
    }
    if (fnotes_ > notes_capacity_) fnotes_ = kNoNotes;
  }

  double SpanWords() const { return static_cast<double>(fhi_ - flo_ + 1) * static_cast<double>(W_); }

  // The front's cells into c1 from the notes of the words the last wave
  // gained, when that wave took the bit rows; false when they do not fit.
  // The grid itself is not read: a front scattered over many rows would
  // cost a cache miss a row.
  bool ListFront() {
    g_.K = 0;
    const auto capacity = static_cast<std::int32_t>(list_capacity_);
    auto list = [&](std::int64_t i, std::int64_t w, std::uint64_t bits) {
      for (std::uint64_t x = bits; x != 0; x &= x - 1) {
        if (g_.K == capacity) return false;
        const std::int64_t j = 64 * w + std::countr_zero(x);
        g_.c1[static_cast<std::size_t>(g_.K++)] = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)};
      }
      return true;
    };
    if (fnotes_ == kNoNotes) return false;  // more words than the lists hold
    for (std::int64_t k = 0; k < fnotes_; ++k) {
      const WordNote& note = g_.notes_front[static_cast<std::size_t>(k)];
      if (!list(note.i, note.w, note.bits)) return false;
    }
    flist_ = true;
    return true;
  }

  // Row `i` gained the cells `added`: true when the last row is reached.
  bool Gained(std::int64_t i, std::uint64_t added) {
    if (added == 0) return false;
    nlo_ = std::min(nlo_, i);
    nhi_ = std::max(nhi_, i);
    return i == goal_row_;
  }

  // Cells `add` of word w of row i (word position `at`), none of them in the
  // next wave yet, join it; `add` may be zero.
  void AddNext(std::int64_t i, std::int64_t w, std::int64_t at, std::uint64_t add) {
    Next(at) |= add;
    nsize_ += add != 0;  // counts words, not cells: no popcount on baseline x86-64
    // Noted without a branch while there is room (the slot past the last
    // takes the notes that do not count); once the notes are lost, the front
    // is too large for the per-cell step anyway.
    if (nnotes_ <= notes_capacity_) {
      g_.notes_next[static_cast<std::size_t>(nnotes_)] = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(w),
                                                          add};
      nnotes_ += add != 0;
    }
  }

  // Fetches the lines that the slides of a cell a few places ahead in the
  // list will read first, so that the misses of many cells overlap: a front
  // of cells scattered over a large grid is otherwise bound by memory latency.
  void Prefetch(const Position& p) const {
    for (std::int64_t i = std::max<std::int64_t>(p.i - 1, 0); i <= std::min<std::int64_t>(p.i + 1, m_ - 1); ++i) {
      const std::int64_t at = i * W_ + (p.j >> 6);
      __builtin_prefetch(A_ + 4 * at);
      if (B_ != nullptr) __builtin_prefetch(B_ + 4 * at);
    }
  }
  static constexpr std::int32_t kAhead = 8;

  template <bool kHash>
  bool CellStep() {
    for (std::int32_t s = 0; s < g_.K; ++s) {
      if (s + kAhead < g_.K) Prefetch(g_.c1[static_cast<std::size_t>(s + kAhead)]);
      const Position p = g_.c1[static_cast<std::size_t>(s)];
      {  // The cell moves from the front to the recorded cells while its line
         // is at hand; it stops slides either way.
        const std::int64_t at = p.i * W_ + (p.j >> 6);
        const std::uint64_t bit = std::uint64_t{1} << (p.j & 63);
        Seen(at) |= bit;
        Front(at) &= ~bit;
      }
      // Which slides can take a first step, found without a branch: in
      // mazes and corridors most cannot, and a mispredicted branch at the
      // end of every slide would cost more than the slides themselves.
      unsigned moves = 0;
      for (std::size_t dir = 0; dir < 8; ++dir) {
        const std::int64_t in = p.i + di[dir], jn = p.j + dj[dir];
        const bool inside = static_cast<std::uint64_t>(in) < static_cast<std::uint64_t>(m_) &&
                            static_cast<std::uint64_t>(jn) < static_cast<std::uint64_t>(n_);
        const std::int64_t at = inside ? in * W_ + (jn >> 6) : 0;
        std::uint64_t stop = Seen(at) | Front(at);
        if constexpr (kHash) {
          const std::uint64_t h = HashWord(at);
          stop = (stop & ~h) | (Swept(kAxis[dir], at) & h);
        }
        const bool step = inside && ((Pass(at) & ~stop) >> (jn & 63) & 1) != 0;
        moves |= static_cast<unsigned>(step) << dir;
      }
      for (; moves != 0; moves &= moves - 1) {
        const auto dir = static_cast<std::size_t>(std::countr_zero(moves));
        const int axis = kAxis[dir];
        std::int64_t in = p.i + di[dir], jn = p.j + dj[dir];
        for (; OK(g_, in, jn); in += di[dir], jn += dj[dir]) {
          ++steps_;
          const std::int64_t at = in * W_ + (jn >> 6);
          const std::uint64_t bit = std::uint64_t{1} << (jn & 63);
          if (kHash && (HashWord(at) & bit)) {
            if (Swept(axis, at) & bit) break;
            Swept(axis, at) |= bit;
            continue;
          }
          if ((Seen(at) | Front(at)) & bit) break;
          if (Next(at) & bit) continue;
          Next(at) |= bit;
          ++nsize_;
          if (Gained(in, bit)) return true;
          if (g_.L < list_capacity_) {
            g_.c2[static_cast<std::size_t>(g_.L++)] = {static_cast<std::int32_t>(in), static_cast<std::int32_t>(jn)};
          } else {
            nlist_ = false;
          }
        }
      }
    }
    return false;
  }

#ifdef KORDAVIN_X86
  // What one row of a pass gained, for the caller's bookkeeping.
  struct RowResult {
    std::uint64_t added;    // some cell was gained when not zero
    std::int64_t clo, chi;  // the words with carries into the next row (rows without front only)
  };

  // One row of a pass on a grid without '#', four words (a group) at a time:
  // the scalar row loop of Pass, step for step, with the same gains, notes
  // and carries. Words past the row (in the last group) are masked off.
  // Within a group the slides are carried by shifts across the four lanes;
  // a fill that runs out of a lane is completed lane by lane in scalar code
  // (rare: the fill must reach the lane's last cell).
  template <bool kDown, bool kSrc, bool kRow>
  __attribute__((target("avx2"))) RowResult RowAvx2(std::int64_t i, std::int64_t lo, std::int64_t hi,
                                                     const std::uint64_t* f_src, const std::uint64_t* f_row,
                                                     std::uint64_t* cv,
                                                     std::uint64_t* ch, std::uint64_t* cl) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi64x(-1);
    const std::int64_t base = i * W_;
    const bool front_in_2 = fs_ == 2;
    const std::int64_t g_lo = lo >> 2, g_hi = hi >> 2;
    const __m256i tail_valid = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tail_valid_));
    auto front_of = [&](std::int64_t w) -> std::uint64_t { return w >= 0 && w < W_ ? f_src[4 * w] : 0; };
    __m256i prev = zero;    // the group passed last: its sh (going down) or sl (going up)
    std::uint64_t prev_edge = 0;  // its bit that crosses into this group
    __m256i prev_f = zero;  // and its front words of this row
    std::uint64_t fill_carry = 0, added = 0;
    std::int64_t clo = W_, chi = -1;
    for (std::int64_t k = 0; k <= g_hi - g_lo; ++k) {
      const std::int64_t g = kDown ? g_lo + k : g_hi - k;
      const std::int64_t w0 = 4 * g;
      const __m256i valid = w0 + 4 <= W_ ? ones : tail_valid;
      const __m256i fs = kSrc ? _mm256_and_si256(EveryFourth(f_src + 4 * w0), valid) : zero;
      const __m256i fr = kRow ? _mm256_and_si256(EveryFourth(f_row + 4 * w0), valid) : zero;
      const __m256i sv = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cv + w0)), fs);
      const __m256i sh = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ch + w0)), fs);
      const __m256i sl = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cl + w0)), fs);
      // What crosses into the group from the word ahead of it (not yet
      // overwritten); from the group passed it is in prev.
      const std::uint64_t ahead = kDown ? (w0 + 4 < W_ ? cl[w0 + 4] | (kSrc ? front_of(w0 + 4) : 0) : 0)
                                        : (w0 > 0 ? ch[w0 - 1] | (kSrc ? front_of(w0 - 1) : 0) : 0);
      // Most groups of a sparse front have nothing running into them: their
      // carries are zero already and nothing is gained.
      {
        const __m256i any = _mm256_or_si256(_mm256_or_si256(sv, sh), _mm256_or_si256(sl, fr));
        const std::uint64_t edge = prev_edge | (kDown ? ahead & 1 : ahead >> 63);
        if (_mm256_testz_si256(any, any) && (edge | fill_carry) == 0) {
          prev = zero;
          prev_f = zero;
          prev_edge = 0;
          continue;
        }
      }
      // The four word positions of this row, transposed into pass, seen and
      // the two wave slots.
      const std::uint64_t* P = A_ + 4 * (base + w0);
      const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P));
      const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + 4));
      const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + 8));
      const __m256i v3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + 12));
      const __m256i t0 = _mm256_unpacklo_epi64(v0, v1), t1 = _mm256_unpackhi_epi64(v0, v1);
      const __m256i t2 = _mm256_unpacklo_epi64(v2, v3), t3 = _mm256_unpackhi_epi64(v2, v3);
      const __m256i pass = _mm256_and_si256(_mm256_permute2x128_si256(t0, t2, 0x20), valid);
      const __m256i seen = _mm256_permute2x128_si256(t1, t3, 0x20);
      const __m256i slot2 = _mm256_permute2x128_si256(t0, t2, 0x31);
      const __m256i slot3 = _mm256_permute2x128_si256(t1, t3, 0x31);
      const __m256i next = front_in_2 ? slot3 : slot2;
      __m256i moved_h, moved_l;
      if constexpr (kDown) {  // groups ascending: the one below passed, the one above ahead
        moved_h = _mm256_or_si256(_mm256_slli_epi64(sh, 1), _mm256_srli_epi64(LanesUp(prev, sh), 63));
        moved_l = _mm256_or_si256(
            _mm256_srli_epi64(sl, 1),
            _mm256_slli_epi64(LanesDown(sl, InLane0(ahead)), 63));
        prev = sh;
        prev_edge = static_cast<std::uint64_t>(_mm256_movemask_pd(_mm256_castsi256_pd(sh))) >> 3;
      } else {  // groups descending: the one above passed, the one below ahead
        moved_h = _mm256_or_si256(
            _mm256_slli_epi64(sh, 1),
            _mm256_srli_epi64(LanesUp(InLane3(ahead), sh), 63));
        moved_l = _mm256_or_si256(_mm256_srli_epi64(sl, 1), _mm256_slli_epi64(LanesDown(sl, prev), 63));
        prev = sl;
        prev_edge = static_cast<std::uint64_t>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_slli_epi64(sl, 63)))) & 1;
      }
      const __m256i walk = _mm256_andnot_si256(_mm256_or_si256(seen, fr), pass);
      const __m256i vv = _mm256_and_si256(sv, walk);
      const __m256i vh = _mm256_and_si256(moved_h, walk);
      const __m256i vl = _mm256_and_si256(moved_l, walk);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(cv + w0), vv);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(ch + w0), vh);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(cl + w0), vl);
      const __m256i carried = _mm256_or_si256(_mm256_or_si256(vv, vh), vl);
      if constexpr (!kRow) {
        const int none = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(carried, zero)));
        const unsigned some = ~static_cast<unsigned>(none) & 15u;
        if (some != 0) {
          clo = std::min<std::int64_t>(clo, w0 + std::countr_zero(some));
          chi = std::max<std::int64_t>(chi, w0 + 31 - std::countl_zero(some));
        }
      }
      __m256i along = zero;
      if constexpr (kRow) {
        if constexpr (kDown) {  // right: seeds from the cell below, by addition
          const __m256i seeds = _mm256_and_si256(
              _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi64(fr, 1), _mm256_srli_epi64(LanesUp(prev_f, fr), 63)),
                              InLane0(fill_carry)),
              walk);
          const __m256i sum = _mm256_add_epi64(walk, seeds);
          along = _mm256_or_si256(_mm256_andnot_si256(sum, walk), seeds);
          // A fill that ran to the top of lane 0, 1 or 2 goes on in the lane above.
          if ((_mm256_movemask_pd(_mm256_castsi256_pd(along)) & 7) != 0) {
            alignas(32) std::uint64_t a[4], p[4], f[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(a), along);
            _mm256_store_si256(reinterpret_cast<__m256i*>(p), walk);
            _mm256_store_si256(reinterpret_cast<__m256i*>(f), fr);
            for (int lane = 1; lane < 4; ++lane) {
              const std::uint64_t s = ((f[lane] << 1) | ((a[lane - 1] | f[lane - 1]) >> 63)) & p[lane];
              a[lane] = (p[lane] & ~(p[lane] + s)) | s;
            }
            along = _mm256_load_si256(reinterpret_cast<const __m256i*>(a));
          }
          fill_carry = static_cast<std::uint64_t>(_mm256_extract_epi64(_mm256_or_si256(along, fr), 3)) >> 63;
        } else {  // left: seeds from the cell above, by doubling steps
          const __m256i gg = _mm256_and_si256(
              _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi64(fr, 1), _mm256_slli_epi64(LanesDown(fr, prev_f), 63)),
                              InLane3(fill_carry << 63)),
              walk);
          along = FillDown4(gg, walk);
          // A fill that ran to the bottom of lane 1, 2 or 3 goes on in the lane below.
          if ((_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_slli_epi64(along, 63))) & 14) != 0) {
            alignas(32) std::uint64_t a[4], p[4], f[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(a), along);
            _mm256_store_si256(reinterpret_cast<__m256i*>(p), walk);
            _mm256_store_si256(reinterpret_cast<__m256i*>(f), fr);
            for (int lane = 2; lane >= 0; --lane) {
              const std::uint64_t s = ((f[lane] >> 1) | (((a[lane + 1] | f[lane + 1]) & 1) << 63)) & p[lane];
              a[lane] = FillDown(s, p[lane]);
            }
            along = _mm256_load_si256(reinterpret_cast<const __m256i*>(a));
          }
          fill_carry = static_cast<std::uint64_t>(_mm256_extract_epi64(_mm256_or_si256(along, fr), 0)) & 1;
        }
        prev_f = fr;
      }
      const __m256i gained = _mm256_andnot_si256(next, _mm256_or_si256(carried, along));
      const unsigned some =
          ~static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(gained, zero)))) & 15u;
      if (some != 0) {
        alignas(32) std::uint64_t add[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(add), gained);
        for (unsigned left = some; left != 0;) {
          // in the pass's order, like the scalar loop
          const int lane = kDown ? std::countr_zero(left) : 31 - std::countl_zero(left);
          left &= ~(1u << lane);
          AddNext(i, w0 + lane, base + w0 + lane, add[lane]);
          added |= add[lane];
        }
      }
    }
    return {added, clo, chi};
  }
#endif

  // The bit-row step: one pass down the rows for the slides that head down
  // (down-left, down, down-right) and right, and one pass up for those that
  // head up and left, so each row's words are loaded twice per wave, not
  // eight times. The three carries hold, per direction, the slides running
  // into the row from the row before.
  template <bool kHash>
  bool BitStep() {
    return Pass<kHash, true>() || Pass<kHash, false>();
  }

  template <bool kHash, bool kDown>
  bool Pass() {
    constexpr std::int64_t step = kDown ? 1 : -1;
    // Per pass: the directions whose slides enter a row from the row before,
    // by column shift, and their axes.
    constexpr int kToHigh = kDown ? 3 : 2;  // down-right: diagonal; up-right: anti-diagonal
    constexpr int kToLow = kDown ? 2 : 3;   // down-left: anti-diagonal; up-left: diagonal
    const auto CW = static_cast<std::int64_t>(carry_.size() / 3);  // words a carry row, as allocated
    std::uint64_t* cv = carry_.data();            // vertical
    std::uint64_t* ch = carry_.data() + CW;       // towards higher columns
    std::uint64_t* cl = carry_.data() + 2 * CW;   // towards lower columns
    std::int64_t plo = 0, phi = -1;  // the carries are zero outside [plo, phi]
    bool found = false;
    for (std::int64_t i = kDown ? flo_ : fhi_; i >= 0 && i < m_; i += step) {
      const std::int64_t src = i - step;
      const bool from_front = src >= flo_ && src <= fhi_;
      const bool in_front = i >= flo_ && i <= fhi_;
      if (!from_front && !in_front && plo > phi) break;
      std::int64_t lo = 0, hi = W_ - 1;
      if (!from_front && !in_front) {
        lo = std::max<std::int64_t>(plo - 1, 0);
        hi = std::min<std::int64_t>(phi + 1, W_ - 1);
      }
      const std::int64_t base = i * W_;
      // Front words of the source row and of this row, four words apart.
      const std::uint64_t* f_src = from_front ? &Front(src * W_) : nullptr;
      const std::uint64_t* f_row = in_front ? &Front(i * W_) : nullptr;
      std::uint64_t added = 0;
      std::int64_t clo = W_, chi = -1;
      // Words in the pass's order: ascending going down, so the right fill
      // can carry across words; descending going up, for the left fill.
      auto row = [&](auto has_src, auto has_row) {
        std::uint64_t last_h = 0, last_l = 0, fill_carry = 0;
        for (std::int64_t k = 0; k <= hi - lo; ++k) {
          const std::int64_t w = kDown ? lo + k : hi - k;
          const std::int64_t at = base + w;
          const std::uint64_t fs = has_src ? f_src[4 * w] : 0;
          // The neighbour word on the side already passed still holds its
          // old carry in last_*; the one ahead is not yet overwritten.
          const std::int64_t ahead = kDown ? w + 1 : w - 1;
          const bool has_ahead = ahead >= 0 && ahead < W_;
          const std::uint64_t sv = cv[w] | fs;
          const std::uint64_t sh = ch[w] | fs;
          const std::uint64_t sl = cl[w] | fs;
          const std::uint64_t fa = has_src && has_ahead ? f_src[4 * ahead] : 0;
          std::uint64_t moved_h, moved_l;
          if constexpr (kDown) {  // ascending: w - 1 passed, w + 1 ahead
            moved_h = (sh << 1) | (last_h >> 63);
            moved_l = (sl >> 1) | ((has_ahead ? (cl[ahead] | fa) : 0) << 63);
          } else {  // descending: w + 1 passed, w - 1 ahead
            moved_h = (sh << 1) | ((has_ahead ? (ch[ahead] | fa) : 0) >> 63);
            moved_l = (sl >> 1) | (last_l << 63);
          }
          last_h = sh;
          last_l = sl;
          // Most words of a sparse front have nothing running into them:
          // their carries are already zero and nothing is recorded.
          const std::uint64_t fr = has_row ? f_row[4 * w] : 0;
          if ((sv | sh | sl | moved_h | moved_l | fr | fill_carry) == 0) continue;
          const std::uint64_t pass = Pass(at);
          const std::uint64_t seen = Seen(at);
          std::uint64_t h = 0;
          if constexpr (kHash) h = HashWord(at);
          const std::uint64_t walk_v = pass & ~(seen | fr);
          auto walk = [&](int axis) {
            if constexpr (kHash) return pass & ~(((seen | fr) & ~h) | (Swept(axis, at) & h));
            return walk_v;
          };
          const std::uint64_t vv = sv & walk_v;
          const std::uint64_t vh = moved_h & walk(kToHigh);
          const std::uint64_t vl = moved_l & walk(kToLow);
          cv[w] = vv;
          ch[w] = vh;
          cl[w] = vl;
          const std::uint64_t carried = vv | vh | vl;
          if constexpr (!has_row) {  // after a front row the next row is taken whole
            clo = carried != 0 ? std::min(clo, w) : clo;
            chi = carried != 0 ? std::max(chi, w) : chi;
          }
          std::uint64_t along = 0;
          if constexpr (has_row) {
            const std::uint64_t f = fr;
            const std::uint64_t p = walk(1);
            if constexpr (kDown) {  // right: towards higher bits, by addition
              const std::uint64_t seeds = ((f << 1) | fill_carry) & p;
              const std::uint64_t sum = p + seeds;
              along = (p & ~sum) | seeds;
              fill_carry = (along | f) >> 63;
            } else {  // left: towards lower bits
              along = FillDown(((f >> 1) | (fill_carry << 63)) & p, p);
              fill_carry = (along | f) & 1;
            }
          }
          if constexpr (kHash) {
            Seen(at) |= vv & h;
            Swept(kToHigh, at) |= vh & h;
            Swept(kToLow, at) |= vl & h;
            Swept(1, at) |= along & h;
          }
          const std::uint64_t add = (carried | along) & ~h & ~Next(at);
          AddNext(i, w, at, add);
          added |= add;
        }
      };
      // On a grid without '#', rows with front words take RowAvx2 where the
      // processor has it; rows that only carry slides on span a few words,
      // where the call would cost more than it saves.
      auto pass_row = [&](auto has_src, auto has_row) {
#ifdef KORDAVIN_X86
        if constexpr (!kHash && (decltype(has_src)::value || decltype(has_row)::value)) {
          if (avx2_) {
            const RowResult r = RowAvx2<kDown, decltype(has_src)::value, decltype(has_row)::value>(
                i, lo, hi, f_src, f_row, cv, ch, cl);
            added = r.added;
            clo = r.clo;
            chi = r.chi;
            return;
          }
        }
#endif
        row(has_src, has_row);
      };
      if (from_front && in_front) pass_row(std::true_type{}, std::true_type{});
      else if (from_front) pass_row(std::true_type{}, std::false_type{});
      else if (in_front) pass_row(std::false_type{}, std::true_type{});
      else pass_row(std::false_type{}, std::false_type{});
      // Carry words outside [lo, hi] stayed zero; the row's carries now lie
      // within [clo, chi].
      plo = clo;
      phi = chi;
      found = Gained(i, added);  // only the pass down reaches the last row
      if (found) break;
    }
    std::fill(carry_.begin(), carry_.end(), 0);
    return found;
  }

  // The old front joins the recorded cells (a per-cell wave has done that
  // already, cell by cell), and the next wave becomes the front.
  void Finish(bool front_merged) {
    auto merge = [&](std::int64_t at) {
      Seen(at) |= Front(at);
      Front(at) = 0;
    };
    if (front_merged) {
    } else if (flist_) {
      for (std::int32_t s = 0; s < g_.K; ++s) {
        const Position p = g_.c1[static_cast<std::size_t>(s)];
        merge(p.i * W_ + (p.j >> 6));
      }
    } else if (fnotes_ != kNoNotes) {
      for (std::int64_t k = 0; k < fnotes_; ++k) {
        const WordNote& note = g_.notes_front[static_cast<std::size_t>(k)];
        merge(note.i * W_ + note.w);
      }
    } else {
      for (std::int64_t at = flo_ * W_; at < (fhi_ + 1) * W_; ++at) merge(at);
    }
    std::swap(fs_, ns_);
    g_.front_slot = fs_;
    g_.next_slot = ns_;
    std::swap(g_.c1, g_.c2);
    std::swap(g_.notes_front, g_.notes_next);
    g_.K = g_.L;
    flist_ = nlist_;
    fnotes_ = nnotes_ <= notes_capacity_ ? nnotes_ : kNoNotes;
    flo_ = nlo_;
    fhi_ = nhi_;
    if (nlo_ <= nhi_) {
      reach_lo_ = std::min(reach_lo_, nlo_);
      reach_hi_ = std::max(reach_hi_, nhi_);
    }
    fsize_ = nsize_;
  }

  Grid& g_;
  const std::int64_t m_, n_, W_;
  const double ratio_;
  static constexpr double kGuessedSteps = 16;  // eight slides of two cells
  double steps_per_cell_ = kGuessedSteps;
  std::int64_t steps_ = 0;  // cells walked by the running per-cell wave
  std::vector<std::uint64_t>& carry_;  // three rows of slides in flight, zero between passes
  std::uint64_t* const A_;  // Grid::cells
  std::uint64_t* const B_;  // Grid::hashes, null without '#'
  int fs_, ns_;             // slots of the front and the next wave

  // The front: its rows, and its size in cells (after a per-cell wave) or
  // in words gained (after a bit-row wave), a measure for choosing the step.
  std::int64_t flo_ = 0, fhi_ = -1, fsize_ = 0;
  bool flist_ = false;                            // c1 lists the front
  std::int64_t nlo_ = 0, nhi_ = -1, nsize_ = 0;  // next wave, likewise
  bool nlist_ = false;
  // Notes of the words the front and the next wave gained in bit-row waves;
  // kNoNotes when they were lost (too many) or not taken (per-cell waves).
  static constexpr std::int64_t kNoNotes = -1;
  std::int64_t fnotes_ = kNoNotes, nnotes_ = 0;
  const std::int64_t list_capacity_;   // positions c1 and c2 may hold
  const std::int64_t notes_capacity_;  // notes that count
  const bool avx2_;                    // rows of '#'-free passes take RowAvx2
  const bool from_last_row_;
  std::int64_t goal_row_;              // a cell gained there ends the search; -1: none
  const std::int64_t origin_;          // the instance's row of this grid's first row
  std::int64_t reach_lo_ = 0, reach_hi_ = -1;  // rows holding recorded cells
  std::uint64_t tail_valid_[4];        // the lanes of a row's last group that lie in the row
};

}  // namespace

bool PassesHaveAvx2() {
#ifdef KORDAVIN_X86
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

namespace {

// Waits until `a` holds at least `want`: spinning a few microseconds first,
// since the other thread's wave often ends that soon, then asleep. Longer
// spinning gained nothing measurable, and where both threads share one
// processor it burns the time the other needs (three times slower with
// 20000 spins when pinned to one processor, a quarter slower with 500).
void WaitFor(const std::atomic<std::int64_t>& a, std::int64_t want) {
  for (int spins = 0;; ++spins) {
    const std::int64_t now = a.load(std::memory_order_acquire);
    if (now >= want) return;
    if (spins < 500) {
#ifdef KORDAVIN_X86
      _mm_pause();
#endif
    } else {
      a.wait(now, std::memory_order_acquire);
    }
  }
}

// Processors this process may run on: the affinity mask where Linux has
// one (taskset, container pinning), else what the library reports.
unsigned UsableProcessors() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

// Memory not in use at all now, where the system says (Linux); the planes of
// the search from the last row are only an aid, and must not push the
// machine into swapping or the kernel into killing the process.
std::int64_t FreeBytes() {
#if defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && size > 0) return static_cast<std::int64_t>(pages) * size;
#endif
  return std::numeric_limits<std::int64_t>::max();
}

// A second thread that runs one job at a time for the caller: Post hands a
// job over, Join waits for it. The job and everything it touches belong to
// the helper from Post until Join returns.
class Helper {
 public:
  Helper() : thread_([this] { Loop(); }) {}
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  ~Helper() {
    Join();
    quit_ = true;
    Post([] {});
    thread_.join();
  }
  void Post(std::function<void()> job) {
    job_ = std::move(job);
    posted_.store(++jobs_, std::memory_order_release);
    posted_.notify_one();
  }
  void Join() const { WaitFor(done_, jobs_); }

 private:
  void Loop() {
    for (std::int64_t k = 1;; ++k) {
      WaitFor(posted_, k);
      if (quit_) return;
      job_();
      done_.store(k, std::memory_order_release);
      done_.notify_one();
    }
  }

  std::function<void()> job_;
  bool quit_ = false;
  std::int64_t jobs_ = 0;  // posted so far, by the caller's count
  std::atomic<std::int64_t> posted_{0}, done_{0};
  std::thread thread_;  // last: starts once the rest is set up
};

// True when the waves of `front_side`'s front meet cells that `other` has
// recorded (with its front too, when `with_front`).
bool Meet(const Waves& front_side, const Waves& other, bool with_front) {
  const std::int64_t lo = std::max(front_side.front_lo(), other.reach_lo());
  const std::int64_t hi = std::min(front_side.front_hi(), other.reach_hi());
  if (lo > hi) return false;
  return front_side.AnyFrontWord(lo, hi, [&](std::int64_t i, std::int64_t w, std::uint64_t bits) {
    return (bits & (with_front ? other.RecordedWord(i, w) : other.SeenWord(i, w))) != 0;
  });
}

// A grid of the last `rows` rows of `g`, for the search from the last row:
// its own planes, whose pass words the search copies in (see BothEnds), and
// its own lists.
void AllocateBottom(const Grid& g, std::int32_t rows, Grid& bottom) {
  AllocateCells(bottom, rows, g.n);
  AllocateSearch(bottom);
}

// The search from both ends of a grid without '#' with m >= 2, `top` begun
// (and some waves run), `bottom_grid` from AllocateBottom; on `helper` when
// there is one.
int BothEnds(Grid& g, Waves& top, Grid& bottom_grid, Helper* helper, const LeeOptions& options) {
  const std::int64_t rows = bottom_grid.m, origin = g.m - rows, W = static_cast<std::int64_t>(g.W);
  // The bottom grid's rows [copied, rows) hold their pass words. They are
  // copied as the bottom search needs them, a margin ahead of the rows it
  // has reached, so that its pages are touched by its own thread and only as
  // far as it goes. The copied rows act as the grid's first row towards the
  // bottom search: it stops on reaching the first of them (see Waves), and
  // then, unless its whole grid is copied already, the rest is copied and
  // it starts again (slides running the length of the grid, as in a spiral).
  const std::int64_t ahead = std::max<std::int32_t>(options.bottom_ahead, 1);
  std::int64_t copied = rows;
  auto copy_from = [&](std::int64_t row) {
    const std::uint64_t* from = g.cells.data() + 4 * (origin + row) * W;
    std::uint64_t* to = bottom_grid.cells.data() + 4 * row * W;
    for (std::int64_t at = 0; at < (copied - row) * W; ++at) to[4 * at + kPass] = from[4 * at + kPass];
    copied = row;
  };
  std::optional<Waves> bottom;
  auto start_bottom = [&] {
    bottom.emplace(bottom_grid, options, true, origin);
    bottom->Begin();
  };
  // Before each bottom wave: the copy a margin ahead of its rows.
  auto extend = [&] {
    const std::int64_t want = std::max<std::int64_t>(bottom->reach_lo() - origin - ahead, 0);
    if (want < copied) copy_from(std::max<std::int64_t>(std::min(want, copied - ahead), 0));
    bottom->SetGoalRow(copied > 0 ? copied : origin > 0 ? 0 : -1);
  };
  copy_from(std::max<std::int64_t>(rows - 1 - ahead, 0));
  start_bottom();
  auto run = [&] {
    if (bottom->Exhausted()) return 0;  // no open cell in the last row
    for (;;) {
      // A wave of each while the top's waves are large, side by side on the
      // helper; else the top's alone. On small waves, as in a maze, the
      // bottom's cost about as much as the top's, and walk branches that the
      // top's would not (8% more time on the maze family with a wave of
      // each). The bottom's own first waves, a row or two, are small
      // whatever follows.
      const bool both = top.NextWaveWork() >= options.parallel_work;
      const bool apart = both && helper != nullptr;
      bool bottom_cut = false;
      auto bottom_wave = [&] {
        extend();
        bottom_cut = bottom->Wave();
      };
      if (apart) helper->Post(bottom_wave);
      const bool found = top.Wave();
      if (apart) {
        helper->Join();
      } else if (both && !found) {
        bottom_wave();
      }
      if (found) return 1;
      // As if the top wave ran first: its new front against what the bottom
      // had recorded before its wave (Seen, or Seen and Front when the
      // bottom ran no wave or stopped its wave unfinished); then the
      // bottom's new front against all that the top has recorded.
      if (Meet(top, *bottom, !both || bottom_cut)) {
        g.V += bottom_grid.V + (both ? 0 : 1);
        return 1;
      }
      // The bottom's wave reached the first row of its grid: some of its
      // slides may have been cut short there, so its new front may be
      // wrong. With rows left to copy, it starts again on all of its rows
      // (its planes cleared where it went); else the top search goes on
      // alone, exact as ever.
      if (bottom_cut && copied == 0) return top.RunToEnd();
      if (bottom_cut) {
        const std::int64_t went = copied;
        copy_from(0);
        std::uint64_t* words = bottom_grid.cells.data();
        for (std::int64_t at = went * W; at < rows * W; ++at) {
          for (int k = kSeen; k < 4; ++k) words[4 * at + k] = 0;  // seen and the two wave words
        }
        start_bottom();
        continue;
      }
      if (both && Meet(*bottom, top, true)) {
        g.V += bottom_grid.V + 1;
        return 1;
      }
      if (top.Exhausted() || bottom->Exhausted()) return 0;
    }
  };
  const int answer = run();
  g.per_cell_waves += bottom_grid.per_cell_waves;
  g.bit_row_waves += bottom_grid.bit_row_waves;
  return answer;
}

}  // namespace

int Lee(Grid& g, const LeeOptions& options) {
  g.per_cell_waves = g.bit_row_waves = 0;
  Waves top(g, options);
  const int answer = top.Begin();
  if (answer >= 0) return answer;
  const double padded = static_cast<double>(g.m) * static_cast<double>(g.W) * 64;
  if (options.ends == Ends::kFirstRow || g.has_hash() || (options.ends == Ends::kAuto && padded < kBothEndsFrom)) {
    return top.RunToEnd();
  }
  // The search from the last row covers the last `rows` rows: as many as
  // LeeOptions::bottom_rows asks, or as keep both searches' planes (four
  // words per word position each) within a byte per cell of the instance
  // and take at most half the memory that is free.
  const std::int64_t m = g.m;
  const std::int64_t row_bytes = 32 * static_cast<std::int64_t>(g.W);
  const std::int64_t budget = std::min(m * g.n / row_bytes - m, FreeBytes() / 2 / row_bytes);
  std::int64_t rows = options.bottom_rows > 0 ? options.bottom_rows : budget;
  rows = std::clamp<std::int64_t>(rows, 2, m);
  Ends ends = options.ends;
  if (ends == Ends::kAuto) ends = 2 * budget >= m && UsableProcessors() >= 2 ? Ends::kBothThreaded : Ends::kFirstRow;
  if (ends != Ends::kFirstRow) {
    // A grid answered in the first wave (an open one) needs no second search.
    if (top.Wave()) return 1;
    if (top.Exhausted()) return 0;
    // Without memory or a thread for the search from the last row, the one
    // from the first row goes on alone.
    Grid bottom;
    std::optional<Helper> helper;  // after `bottom`, so it goes first
    try {
      AllocateBottom(g, static_cast<std::int32_t>(rows), bottom);
      if (ends == Ends::kBothThreaded) helper.emplace();
    } catch (const std::bad_alloc&) {
      bottom = Grid{};
    } catch (const std::system_error&) {
      bottom = Grid{};
    }
    if (bottom.cells) return BothEnds(g, top, bottom, helper ? &*helper : nullptr, options);
  }
  return top.RunToEnd();
}

}  // namespace kordavin
