// row_avx512.cpp - see row_avx512.h.
//
// Within a pair of groups the slides are carried by shifts across the
// eight lanes; a fill along the row that runs out of a lane is completed
// lane by lane in scalar code, as in the AVX2 row (rare: the fill must
// reach the lane's last cell).
// g++ 12 warns that the unmasked AVX-512 intrinsics' own placeholder
// operand may be used uninitialised once they are inlined (GCC bug 105593,
// fixed in 13); the warning is about its header, so it is turned off here
// before that header comes in, for this file alone.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "kernels/row_avx512.h"

#include <algorithm>
#include <bit>

#include "kernels/fills.h"

namespace kordavin::internal {

#ifdef KORDAVIN_X86
#define KORDAVIN_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
namespace {

// Slot `slot` of the eight word positions from p, kS words apart: the
// gather's offsets, in words.
template <int kS>
KORDAVIN_AVX512 inline __m512i Positions(int slot) {
  constexpr long long S = kS;
  return _mm512_add_epi64(_mm512_set_epi64(7 * S, 6 * S, 5 * S, 4 * S, 3 * S, 2 * S, S, 0), _mm512_set1_epi64(slot));
}
// Lane k: slot `slot` of word position k from p, for the lanes of `m`
// (the others 0, and not read).
template <int kS>
KORDAVIN_AVX512 inline __m512i Gather(const std::uint64_t* p, int slot, __mmask8 m) {
  return _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), m, Positions<kS>(slot), p, 8);
}
// Lane k of v into slot `slot` of word position k from p, for the lanes of m.
template <int kS>
KORDAVIN_AVX512 inline void Scatter(std::uint64_t* p, int slot, __mmask8 m, __m512i v) {
  _mm512_mask_i64scatter_epi64(p, m, Positions<kS>(slot), v, 8);
}
// [a.7, b.0, ..., b.6] and [b.1, ..., b.7, c.0].
KORDAVIN_AVX512 inline __m512i LanesUp8(__m512i a, __m512i b) { return _mm512_alignr_epi64(b, a, 7); }
KORDAVIN_AVX512 inline __m512i LanesDown8(__m512i b, __m512i c) { return _mm512_alignr_epi64(c, b, 1); }
// x in lane `lane`, 0 elsewhere.
KORDAVIN_AVX512 inline __m512i InLane(int lane, std::uint64_t x) {
  return _mm512_maskz_set1_epi64(static_cast<__mmask8>(1u << lane), static_cast<long long>(x));
}
// Bit k: lane k is not zero.
KORDAVIN_AVX512 inline unsigned Nonzero(__m512i v) { return _mm512_test_epi64_mask(v, v); }
// Bit k: lane k's top bit, and its bit 0.
KORDAVIN_AVX512 inline unsigned TopBits(__m512i v) { return _mm512_movepi64_mask(v); }
KORDAVIN_AVX512 inline unsigned LowBits8(__m512i v) { return _mm512_test_epi64_mask(v, _mm512_set1_epi64(1)); }

KORDAVIN_AVX512 inline __m512i FillDown8(__m512i g, __m512i p) {
  for (int shift = 1; shift < 64; shift *= 2) {
    g = _mm512_or_si512(g, _mm512_and_si512(p, _mm512_srli_epi64(g, static_cast<unsigned>(shift))));
    p = _mm512_and_si512(p, _mm512_srli_epi64(p, static_cast<unsigned>(shift)));
  }
  return g;
}

// The eight word positions from p, four words apart, as four vectors of
// two positions each; positions at or past `words` read as 0, and what
// lies past them is not read but for the words of the last one's position
// that follow p's offset within it (p may point at a slot past the first:
// the grid keeps kTailWords words after its last row for that).
struct Positions8 {
  __m512i v[4];
};
KORDAVIN_AVX512 inline Positions8 LoadPositions8(const std::uint64_t* p, std::int64_t words) {
  Positions8 out;
  for (std::int64_t j = 0; j < 4; ++j) {
    const unsigned mask = (2 * j < words ? 0x0Fu : 0u) | (2 * j + 1 < words ? 0xF0u : 0u);
    out.v[j] = _mm512_maskz_loadu_epi64(static_cast<__mmask8>(mask), p + 8 * j);
  }
  return out;
}
// Slot `slot` (from p) of each of the eight positions: lane k is position
// k's. Two permutes and a shuffle, where a gather would fetch each word
// alone.
KORDAVIN_AVX512 inline __m512i SlotOf(const Positions8& in, int slot) {
  const __m512i pick = _mm512_set_epi64(0, 0, 0, 0, 12 + slot, 8 + slot, 4 + slot, slot);
  const __m512i low = _mm512_permutex2var_epi64(in.v[0], pick, in.v[1]);
  const __m512i high = _mm512_permutex2var_epi64(in.v[2], pick, in.v[3]);
  return _mm512_shuffle_i64x2(low, high, 0x44);
}
// One slot of eight positions kS words apart: transposed where kS is 4,
// gathered where it is 8 (a grid with '#').
template <int kS>
KORDAVIN_AVX512 inline __m512i LoadSlot(const std::uint64_t* p, std::int64_t words, __mmask8 valid) {
  if constexpr (kS == 4) {
    return SlotOf(LoadPositions8(p, words), 0);
  } else {
    return Gather<kS>(p, 0, valid);
  }
}

// As the AVX2 row's: the open cells a slide walks onto on a grid with '#'.
KORDAVIN_AVX512 inline __m512i WalkOverHash8(__m512i open, __m512i seen, __m512i fr, __m512i h, __m512i swept) {
  const __m512i stop = _mm512_or_si512(_mm512_andnot_si512(h, _mm512_or_si512(seen, fr)), _mm512_and_si512(swept, h));
  return _mm512_andnot_si512(stop, open);
}

}  // namespace

template <bool kDown, bool kHasHash, bool kFromFront, bool kInFront>
KORDAVIN_AVX512 RowGain SweepRowAvx512(const RowSweep& row, NextWave& next_wave) {
  constexpr int kToHigh = kAxisToHigh<kDown>, kToLow = kAxisToLow<kDown>;
  // Short names as in the AVX2 row: c* carries, s* with the front of the
  // row before, moved_* the diagonal ones shifted, v* the carries out.
  constexpr int kS = kStride<kHasHash>;
  RowWork r(row, next_wave);
  const __m512i zero = _mm512_setzero_si512();
  const std::int64_t g_lo = GroupOf(r.lo), g_hi = GroupOf(r.hi);
  const std::int64_t pairs = (g_hi - g_lo + 2) / 2;
  const bool odd = ((g_hi - g_lo + 1) & 1) != 0;
  __m512i prev = zero;          // the pair passed last: its sh (going down) or sl (going up)
  std::uint64_t prev_edge = 0;  // its bit that crosses into this pair
  __m512i prev_f = zero;        // and its front words of this row
  std::uint64_t fill_carry = row.fill;
  RowGain result{0, r.W, -1, 0};
  for (std::int64_t k = 0; k < pairs; ++k) {
    // The pair's lower group; a pair of one group (lanes 0 to 3) at the
    // high end where the groups are odd in number.
    const bool single = odd && k == (kDown ? pairs - 1 : 0);
    const std::int64_t g = kDown ? g_lo + 2 * k : single ? g_hi : g_hi - 1 - 2 * k + (odd ? 1 : 0);
    const std::int64_t w0 = FirstWordOf(g);
    const std::int64_t words = std::min<std::int64_t>(single ? 4 : 8, r.W - w0);
    const auto valid = static_cast<__mmask8>((1u << words) - 1);
    const int top = single ? 3 : 7;  // the pair's last lane
    const std::uint64_t* const cells = r.cells + kS * w0;
    // Without '#', a row of the front loads its eight positions once: the
    // front's words are among them, in the wave slot that is not the next
    // wave's.
    Positions8 positions;
    if constexpr (kS == 4 && kInFront) positions = LoadPositions8(cells, words);
    const __m512i fs = kFromFront ? LoadSlot<kS>(r.front_from + kS * w0, words, valid) : zero;
    __m512i fr = zero;
    if constexpr (kS == 4 && kInFront) {
      fr = SlotOf(positions, kWaveA + kWaveB - r.next_slot);
    } else if constexpr (kInFront) {
      fr = LoadSlot<kS>(r.front_here + kS * w0, words, valid);
    }
    const __m512i sv = _mm512_or_si512(_mm512_maskz_loadu_epi64(valid, r.cv + w0), fs);
    const __m512i sh = _mm512_or_si512(_mm512_maskz_loadu_epi64(valid, r.ch + w0), fs);
    const __m512i sl = _mm512_or_si512(_mm512_maskz_loadu_epi64(valid, r.cl + w0), fs);
    // What crosses into the pair from the word ahead of it, not yet
    // overwritten (going down, the word past the pair's lanes).
    const std::int64_t past = w0 + top + 1;
    const std::uint64_t ahead = r.Ahead<kDown, kFromFront, kS>(w0, past);
    {
      const __m512i any = _mm512_or_si512(_mm512_or_si512(sv, sh), _mm512_or_si512(sl, fr));
      const std::uint64_t edge = prev_edge | (kDown ? ahead & 1 : ahead >> 63);
      if (Nonzero(any) == 0 && (edge | fill_carry) == 0) {
        prev = zero;
        prev_f = zero;
        prev_edge = 0;
        continue;
      }
    }
    __m512i open, seen, next_words;
    if constexpr (kS == 4) {
      if constexpr (!kInFront) positions = LoadPositions8(cells, words);
      open = SlotOf(positions, kOpen);
      seen = SlotOf(positions, kSeen);
      next_words = SlotOf(positions, r.next_slot);
    } else {
      open = Gather<kS>(cells, kOpen, valid);
      seen = Gather<kS>(cells, kSeen, valid);
      next_words = Gather<kS>(cells, r.next_slot, valid);
    }
    [[maybe_unused]] __m512i h = zero, swept_high = zero, swept_low = zero, swept_row = zero;
    if constexpr (kHasHash) {
      const std::uint64_t* const hashes = r.hashes + kS * w0;
      h = Gather<kS>(hashes, kHash, valid);
      swept_high = Gather<kS>(hashes, kToHigh, valid);
      swept_low = Gather<kS>(hashes, kToLow, valid);
      swept_row = Gather<kS>(hashes, kHorizontal, valid);
    }
    __m512i moved_h, moved_l;
    if constexpr (kDown) {  // pairs ascending: the one below passed, the one above ahead
      moved_h = _mm512_or_si512(_mm512_slli_epi64(sh, 1), _mm512_srli_epi64(LanesUp8(prev, sh), 63));
      // The word ahead's bit 0 comes into the pair's last lane.
      const __m512i with_ahead = single ? _mm512_mask_set1_epi64(sl, 0x10, static_cast<long long>(ahead)) : sl;
      moved_l = _mm512_or_si512(_mm512_srli_epi64(sl, 1),
                                _mm512_slli_epi64(LanesDown8(with_ahead, single ? zero : InLane(0, ahead)), 63));
      prev = sh;
      prev_edge = (TopBits(sh) >> 7) & 1;
    } else {  // pairs descending: the one above passed, the one below ahead
      moved_h = _mm512_or_si512(_mm512_slli_epi64(sh, 1), _mm512_srli_epi64(LanesUp8(InLane(7, ahead), sh), 63));
      moved_l = _mm512_or_si512(_mm512_srli_epi64(sl, 1), _mm512_slli_epi64(LanesDown8(sl, prev), 63));
      prev = sl;
      prev_edge = LowBits8(sl) & 1;
    }
    const __m512i walk = _mm512_andnot_si512(_mm512_or_si512(seen, fr), open);
    __m512i walk_high = walk, walk_low = walk, walk_row = walk;
    if constexpr (kHasHash) {
      walk_high = WalkOverHash8(open, seen, fr, h, swept_high);
      walk_low = WalkOverHash8(open, seen, fr, h, swept_low);
      walk_row = WalkOverHash8(open, seen, fr, h, swept_row);
    }
    const __m512i vv = _mm512_and_si512(sv, walk);
    const __m512i vh = _mm512_and_si512(moved_h, walk_high);
    const __m512i vl = _mm512_and_si512(moved_l, walk_low);
    _mm512_mask_storeu_epi64(r.cv + w0, valid, vv);
    _mm512_mask_storeu_epi64(r.ch + w0, valid, vh);
    _mm512_mask_storeu_epi64(r.cl + w0, valid, vl);
    const __m512i carried = _mm512_or_si512(_mm512_or_si512(vv, vh), vl);
    if (const unsigned some = Nonzero(carried); some != 0) {
      result.carry_lo = std::min<std::int64_t>(result.carry_lo, w0 + std::countr_zero(some));
      result.carry_hi = std::max<std::int64_t>(result.carry_hi, w0 + 31 - std::countl_zero(some));
    }
    __m512i along = zero;
    if constexpr (kInFront) {
      if constexpr (kDown) {  // right: seeds from the cell below, by addition
        const __m512i seeds = _mm512_and_si512(
            _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi64(fr, 1), _mm512_srli_epi64(LanesUp8(prev_f, fr), 63)),
                            InLane(0, fill_carry)),
            walk_row);
        const __m512i sum = _mm512_add_epi64(walk_row, seeds);
        along = _mm512_or_si512(_mm512_andnot_si512(sum, walk_row), seeds);
        // A fill that ran to the top of a lane below the last goes on above.
        if ((TopBits(along) & 0x7Fu) != 0) {
          alignas(64) std::uint64_t a[8], p[8], f[8];
          _mm512_store_si512(a, along);
          _mm512_store_si512(p, walk_row);
          _mm512_store_si512(f, fr);
          CarryFillUp(a, p, f, 8);
          along = _mm512_load_si512(a);
        }
        fill_carry = (TopBits(_mm512_or_si512(along, fr)) >> top) & 1;
      } else {  // left: seeds from the cell above, by doubling steps
        const __m512i seeds = _mm512_and_si512(
            _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi64(fr, 1), _mm512_slli_epi64(LanesDown8(fr, prev_f), 63)),
                            InLane(top, fill_carry << 63)),
            walk_row);
        along = FillDown8(seeds, walk_row);
        // A fill that ran to the bottom of a lane above the first goes on below.
        if ((LowBits8(along) & 0xFEu & ((2u << top) - 1)) != 0) {
          alignas(64) std::uint64_t a[8], p[8], f[8];
          _mm512_store_si512(a, along);
          _mm512_store_si512(p, walk_row);
          _mm512_store_si512(f, fr);
          CarryFillDown(a, p, f, top);
          along = _mm512_load_si512(a);
        }
        fill_carry = LowBits8(_mm512_or_si512(along, fr)) & 1;
      }
      prev_f = fr;
    }
    if constexpr (kHasHash) {  // the swept bits of the '#' cells walked over
      const __m512i swept_v = _mm512_and_si512(vv, h), swept_h = _mm512_and_si512(vh, h);
      const __m512i swept_l = _mm512_and_si512(vl, h), swept_r = _mm512_and_si512(along, h);
      std::uint64_t* const hashes = r.hashes + kS * w0;
      if (const unsigned m = Nonzero(swept_h); m != 0) {
        Scatter<kS>(hashes, kToHigh, static_cast<__mmask8>(m), _mm512_or_si512(swept_high, swept_h));
      }
      if (const unsigned m = Nonzero(swept_l); m != 0) {
        Scatter<kS>(hashes, kToLow, static_cast<__mmask8>(m), _mm512_or_si512(swept_low, swept_l));
      }
      if (const unsigned m = Nonzero(swept_r); m != 0) {
        Scatter<kS>(hashes, kHorizontal, static_cast<__mmask8>(m), _mm512_or_si512(swept_row, swept_r));
      }
      if (const unsigned m = Nonzero(swept_v); m != 0) {  // the vertical swept bits, in kSeen
        Scatter<kS>(r.cells + kS * w0, kSeen, static_cast<__mmask8>(m), _mm512_or_si512(seen, swept_v));
      }
    }
    __m512i gained = _mm512_andnot_si512(next_words, _mm512_or_si512(carried, along));
    if constexpr (kHasHash) gained = _mm512_andnot_si512(h, gained);
    if (const unsigned some = Nonzero(gained) & valid; some != 0) {
      // In the pass's order, like the scalar row: the groups, then their words.
      const std::int64_t first = kDown ? 0 : 1;
      if ((some >> (4 * first) & 15u) != 0) r.marks.Mark(w0 + 4 * first, true);
      if ((some >> (4 * (1 - first)) & 15u) != 0) r.marks.Mark(w0 + 4 * (1 - first), true);
      alignas(64) std::uint64_t add[8];
      _mm512_store_si512(add, gained);
      r.AddLanes<kDown, kS>(add, w0, static_cast<int>(words), result);  // in the pass's order, like the scalar row
    }
  }
  return r.Close(next_wave, result, fill_carry);
}
#define KORDAVIN_ROW512(D, H, F, I) template RowGain SweepRowAvx512<D, H, F, I>(const RowSweep&, NextWave&);
KORDAVIN_ROW512(true, false, true, true)
KORDAVIN_ROW512(true, false, true, false)
KORDAVIN_ROW512(true, false, false, true)
KORDAVIN_ROW512(true, false, false, false)
KORDAVIN_ROW512(true, true, true, true)
KORDAVIN_ROW512(true, true, true, false)
KORDAVIN_ROW512(true, true, false, true)
KORDAVIN_ROW512(true, true, false, false)
KORDAVIN_ROW512(false, false, true, true)
KORDAVIN_ROW512(false, false, true, false)
KORDAVIN_ROW512(false, false, false, true)
KORDAVIN_ROW512(false, false, false, false)
KORDAVIN_ROW512(false, true, true, true)
KORDAVIN_ROW512(false, true, true, false)
KORDAVIN_ROW512(false, true, false, true)
KORDAVIN_ROW512(false, true, false, false)
#undef KORDAVIN_ROW512
#undef KORDAVIN_AVX512
#endif

}  // namespace kordavin::internal
