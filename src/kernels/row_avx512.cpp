// row_avx512.cpp - see row_avx512.h.
//
// Within a pair of groups the slides are carried by shifts across the
// eight lanes; a fill along the row that runs out of a lane goes on in the
// next by the carries of an addition over the pair's 512 bits, or by a
// second fill from the tops of the lanes it enters, as in the AVX2 row.
// On a grid with '#', whole positions are loaded and transposed, and the
// swept bits stored back under a mask: with gathers and scatters instead,
// the '#'-rich random 0.3 grid's search at 10^8 cells took 1.43 times the
// AVX2 row's time, and 0.99 with the transposes (docs/design.md).
// g++ 12 warns that the unmasked AVX-512 intrinsics' own placeholder
// operand is (or may be) used uninitialised once they are inlined (GCC bug
// 105593, fixed in 13); the warning is about its header, so it is turned
// off here before that header comes in, for this file alone.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "kernels/row_avx512.h"

#include <algorithm>
#include <bit>
#include <cassert>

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
// The lanes `valid` of a carry row's words from p; a pair of one group
// loads and stores only its four words, the carry rows ending with the
// row's last group.
KORDAVIN_AVX512 inline __m512i LoadLanes(const std::uint64_t* p, __mmask8 valid, bool single) {
  return single ? _mm512_zextsi256_si512(_mm256_maskz_loadu_epi64(valid, p)) : _mm512_maskz_loadu_epi64(valid, p);
}
KORDAVIN_AVX512 inline void StoreLanes(std::uint64_t* p, __mmask8 valid, bool single, __m512i v) {
  if (single) {
    _mm256_mask_storeu_epi64(p, valid, _mm512_castsi512_si256(v));
  } else {
    _mm512_mask_storeu_epi64(p, valid, v);
  }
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

// The eight word positions from p (the first's first word), four words
// apart, as four vectors of two positions each; positions at or past
// `words` read as 0 and are not read. A whole pair's loads are unmasked:
// masked, the serpentine family's search took 1.06 times as long, random
// 0.5's 1.04 and rooms' 1.06 (AMD EPYC, Zen 5).
struct Positions8 {
  __m512i v[4];
};
KORDAVIN_AVX512 inline Positions8 LoadPositions8(const std::uint64_t* p, std::int64_t words) {
  Positions8 out;
  if (words >= 8) {  // the common case, unmasked
    for (std::int64_t j = 0; j < 4; ++j) out.v[j] = _mm512_loadu_si512(p + 8 * j);
    return out;
  }
  for (std::int64_t j = 0; j < 4; ++j) {
    const unsigned mask = (2 * j < words ? 0x0Fu : 0u) | (2 * j + 1 < words ? 0xF0u : 0u);
    out.v[j] = mask != 0 ? _mm512_maskz_loadu_epi64(static_cast<__mmask8>(mask), p + 8 * j) : _mm512_setzero_si512();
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
// The eight words of each of eight word positions, transposed: in, v[k]
// holds position k's words; out, v[s] holds slot s of each position (lane k
// position k's). Its own inverse. Three rounds of eight shuffles, where a
// gather fetches each word alone.
KORDAVIN_AVX512 inline void Transpose8(__m512i (&v)[8]) {
  __m512i t[8];
  for (int k = 0; k < 8; k += 2) {  // t[k]: slots 0, 2, 4, 6 of positions k, k + 1; t[k + 1] the odd slots
    t[k] = _mm512_unpacklo_epi64(v[k], v[k + 1]);
    t[k + 1] = _mm512_unpackhi_epi64(v[k], v[k + 1]);
  }
  const __m512i first = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0),
                second = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
  __m512i u[8];
  for (int h = 0; h < 8; h += 4) {  // of four positions: slots 0 and 4, 2 and 6, 1 and 5, 3 and 7
    u[h] = _mm512_permutex2var_epi64(t[h], first, t[h + 2]);
    u[h + 1] = _mm512_permutex2var_epi64(t[h], second, t[h + 2]);
    u[h + 2] = _mm512_permutex2var_epi64(t[h + 1], first, t[h + 3]);
    u[h + 3] = _mm512_permutex2var_epi64(t[h + 1], second, t[h + 3]);
  }
  constexpr int kSlotOf[4] = {0, 2, 1, 3};  // u[j] holds slots kSlotOf[j] and kSlotOf[j] + 4
  for (int j = 0; j < 4; ++j) {
    v[kSlotOf[j]] = _mm512_shuffle_i64x2(u[j], u[j + 4], 0x44);
    v[kSlotOf[j] + 4] = _mm512_shuffle_i64x2(u[j], u[j + 4], 0xEE);
  }
}
// The eight word positions of a grid with '#' from p (a cache line each),
// by slot; positions at or past `words` read as 0 and are not read.
KORDAVIN_AVX512 inline void LoadHashSlots(const std::uint64_t* p, std::int64_t words, __m512i (&slots)[8]) {
  for (std::int64_t k = 0; k < 8; ++k) {
    slots[k] = k < words ? _mm512_loadu_si512(p + kHashSlots * k) : _mm512_setzero_si512();
  }
  Transpose8(slots);
}
// The search's words of a grid with '#' that the row changes (kSeen, where
// the vertical swept bits are, and the three swept words) back from the
// slots into the first `words` positions from p. The other slots are not
// written: the instance's words may be read meanwhile by the search from
// the last row, which copies them on another thread.
KORDAVIN_AVX512 inline void StoreSweptSlots(std::uint64_t* p, std::int64_t words, __m512i (&slots)[8]) {
  constexpr auto kSwept = static_cast<__mmask8>((1u << kSeen) | (0xEu << kSlots));
  Transpose8(slots);
  for (std::int64_t k = 0; k < words; ++k) _mm512_mask_storeu_epi64(p + kHashSlots * k, kSwept, slots[k]);
}
// As the AVX2 row's: the open cells a slide walks onto on a grid with '#'.
KORDAVIN_AVX512 inline __m512i WalkOverHash8(__m512i open, __m512i seen, __m512i fr, __m512i h, __m512i swept) {
  const __m512i stop = _mm512_or_si512(_mm512_andnot_si512(h, _mm512_or_si512(seen, fr)), _mm512_and_si512(swept, h));
  return _mm512_andnot_si512(stop, open);
}

// The pair's gains (`gained`, its lanes of `some` nonzero, the first
// `words` lanes in the row) to the next wave, as the scalar row's
// NextWave::Add adds them word by word, in vector code: the next wave's
// words of the lanes that gained, stored under a mask into their positions
// (`next_words` as loaded, kS words apart); the count; and the notes, in
// the pass's order, by compressing the lanes that gained, while all of
// them fit, else lane by lane (RowWork::NoteLanes). Returns the gained
// words' union.
template <bool kDown, int kS>
KORDAVIN_AVX512 inline __m512i AddLanes8(RowWork& r, std::int64_t w0, int words, __m512i gained, __m512i next_words,
                                         unsigned some) {
  std::uint64_t* const cells = r.cells + kS * w0;
  const __m512i next = _mm512_or_si512(next_words, gained);
  if constexpr (kS == kSlots) {  // two positions a vector: lane p of pair j is position 2 j + p / 4's slot p % 4
    for (std::int64_t j = 0; 2 * j < words; ++j) {
      const unsigned pair = (some >> (2 * j)) & 3u;
      const auto mask = static_cast<__mmask8>(((pair & 1u) << r.next_slot) | ((pair >> 1) << (4 + r.next_slot)));
      const std::int64_t a = 2 * j, b = 2 * j + 1;
      const __m512i spread = _mm512_permutexvar_epi64(_mm512_set_epi64(b, b, b, b, a, a, a, a), next);
      _mm512_mask_storeu_epi64(cells + std::int64_t{2} * kSlots * j, mask, spread);
    }
  } else {  // a position a vector
    for (std::int64_t k = 0; k < words; ++k) {
      const auto mask = static_cast<__mmask8>(((some >> k) & 1u) << r.next_slot);
      _mm512_mask_storeu_epi64(cells + kS * k, mask, _mm512_permutexvar_epi64(_mm512_set1_epi64(k), next));
    }
  }
  const int count = std::popcount(some);
  NextWave& next_wave = r.next;
  next_wave.size += count;
  if (next_wave.noted <= next_wave.notes_capacity) {
    if (next_wave.noted + count <= next_wave.notes_capacity + 1) {
      // A note is two words: (i, w) and the bits. Going up, the lanes in reverse.
      const __m512i lane = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
      __m512i where = _mm512_or_si512(_mm512_set1_epi64(static_cast<std::uint32_t>(r.i)),
                                      _mm512_slli_epi64(_mm512_add_epi64(_mm512_set1_epi64(w0), lane), 32));
      __m512i bits = gained;
      unsigned order = some;
      if constexpr (!kDown) {
        const __m512i reverse = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
        where = _mm512_permutexvar_epi64(reverse, where);
        bits = _mm512_permutexvar_epi64(reverse, bits);
        order = ReverseLanes<8>(some);
      }
      where = _mm512_maskz_compress_epi64(static_cast<__mmask8>(order), where);
      bits = _mm512_maskz_compress_epi64(static_cast<__mmask8>(order), bits);
      auto* const out = reinterpret_cast<std::uint64_t*>(next_wave.notes + next_wave.noted);
      const unsigned first = 2 * static_cast<unsigned>(std::min(count, 4)),
                     second = 2 * static_cast<unsigned>(count) - first;
      _mm512_mask_storeu_epi64(out, static_cast<__mmask8>((1u << first) - 1),
                               _mm512_permutex2var_epi64(where, _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0), bits));
      if (second != 0) {
        _mm512_mask_storeu_epi64(out + 8, static_cast<__mmask8>((1u << second) - 1),
                                 _mm512_permutex2var_epi64(where, _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4), bits));
      }
      next_wave.noted += count;
    } else {
      alignas(64) std::uint64_t add[8];
      _mm512_store_si512(add, gained);
      r.NoteLanes<kDown>(add, w0, words);
    }
  }
  return gained;
}

}  // namespace

template <bool kDown, bool kHasHash, bool kFromFront, bool kInFront, bool kGfni>
KORDAVIN_AVX512 RowGain SweepRowAvx512(const RowSweep& row, NextWave& next_wave) {
  static_assert(!kGfni || (!kDown && kInFront), "GFNI serves the left fill, of rows of the front going up");
  constexpr int kToHigh = kAxisToHigh<kDown>, kToLow = kAxisToLow<kDown>;
  // Short names as in the AVX2 row: c* carries, s* with the front of the
  // row before, moved_* the diagonal ones shifted, v* the carries out.
  constexpr int kS = kStride<kHasHash>;
  RowWork r(row, next_wave);
  assert(!kHasHash || r.hashes == r.cells + kSlots);
  const __m512i zero = _mm512_setzero_si512();
  const std::int64_t g_lo = GroupOf(r.lo), g_hi = GroupOf(r.hi);
  const std::int64_t pairs = (g_hi - g_lo + 2) / 2;
  const bool odd = ((g_hi - g_lo + 1) & 1) != 0;
  const int front_slot = kWaveA + kWaveB - r.next_slot;
  __m512i prev = zero;          // the pair passed last: its sh (going down) or sl (going up)
  std::uint64_t prev_edge = 0;  // its bit that crosses into this pair
  __m512i prev_f = zero;        // and its front words of this row
  std::uint64_t fill_carry = row.fill;
  RowGain result{0, r.W, -1, 0};
  __m512i gained_any = zero;  // the union of the words gained
  for (std::int64_t k = 0; k < pairs; ++k) {
    // The pair's lower group; a pair of one group (lanes 0 to 3) at the
    // high end where the groups are odd in number.
    const bool single = odd && k == (kDown ? pairs - 1 : 0);
    const std::int64_t g = kDown ? g_lo + 2 * k : single ? g_hi : g_hi - 1 - 2 * k + (odd ? 1 : 0);
    const std::int64_t w0 = FirstWordOf(g);
    const std::int64_t words = std::min<std::int64_t>(single ? 4 : 8, r.W - w0);
    const auto valid = static_cast<__mmask8>((1u << words) - 1);
    const int top = single ? 3 : 7;  // the pair's last lane
    std::uint64_t* const cells = r.cells + kS * w0;
    // A row of the front loads its eight positions once: the front's words
    // are among them, in the wave slot that is not the next wave's. With
    // '#', a position is eight words, its '#' words among them.
    Positions8 positions;
    [[maybe_unused]] __m512i hash_slots[8];
    if constexpr (kInFront) {
      if constexpr (kHasHash) {
        LoadHashSlots(cells, words, hash_slots);
      } else {
        positions = LoadPositions8(cells, words);
      }
    }
    // The front of the row before: without '#', from its positions loaded
    // whole (front_from is their front slot), where loads from the slot
    // itself would each straddle two cache lines; with '#', a word from
    // each position's line, which the gather took 1.03 times as long to
    // fetch on the '#'-rich random 0.3 grid's search.
    __m512i fs = zero;
    if constexpr (kFromFront) {
      if constexpr (kHasHash) {
        const std::uint64_t* const f = r.front_from + kS * w0;
        constexpr std::ptrdiff_t S = kS;
        const auto at = [f](std::ptrdiff_t position) { return static_cast<long long>(f[S * position]); };
        fs = words >= 8 ? _mm512_set_epi64(at(7), at(6), at(5), at(4), at(3), at(2), at(1), at(0))
                        : Gather<kS>(f, 0, valid);
      } else {
        fs = SlotOf(LoadPositions8(r.front_from - front_slot + kS * w0, words), front_slot);
      }
    }
    __m512i fr = zero;
    if constexpr (kInFront) fr = kHasHash ? hash_slots[front_slot] : SlotOf(positions, front_slot);
    const __m512i sv = _mm512_or_si512(LoadLanes(r.cv + w0, valid, single), fs);
    const __m512i sh = _mm512_or_si512(LoadLanes(r.ch + w0, valid, single), fs);
    const __m512i sl = _mm512_or_si512(LoadLanes(r.cl + w0, valid, single), fs);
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
    [[maybe_unused]] __m512i h = zero;
    if constexpr (kHasHash) {
      if constexpr (!kInFront) LoadHashSlots(cells, words, hash_slots);
      open = hash_slots[kOpen];
      seen = hash_slots[kSeen];
      next_words = hash_slots[r.next_slot];
      h = hash_slots[kSlots + kHash];
    } else {
      if constexpr (!kInFront) positions = LoadPositions8(cells, words);
      open = SlotOf(positions, kOpen);
      seen = SlotOf(positions, kSeen);
      next_words = SlotOf(positions, r.next_slot);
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
      walk_high = WalkOverHash8(open, seen, fr, h, hash_slots[kSlots + kToHigh]);
      walk_low = WalkOverHash8(open, seen, fr, h, hash_slots[kSlots + kToLow]);
      walk_row = WalkOverHash8(open, seen, fr, h, hash_slots[kSlots + kHorizontal]);
    }
    const __m512i vv = _mm512_and_si512(sv, walk);
    const __m512i vh = _mm512_and_si512(moved_h, walk_high);
    const __m512i vl = _mm512_and_si512(moved_l, walk_low);
    StoreLanes(r.cv + w0, valid, single, vv);
    StoreLanes(r.ch + w0, valid, single, vh);
    StoreLanes(r.cl + w0, valid, single, vl);
    const __m512i carried = _mm512_or_si512(_mm512_or_si512(vv, vh), vl);
    if (const unsigned some = Nonzero(carried); some != 0) {
      result.carry_lo = std::min<std::int64_t>(result.carry_lo, w0 + std::countr_zero(some));
      result.carry_hi = std::max<std::int64_t>(result.carry_hi, w0 + 31 - std::countl_zero(some));
    }
    // The slides along the row, over the pair's 512 bits: right going down
    // by one addition, left going up by the same on the bits reversed (with
    // GFNI) or by doubling steps; the fill that runs out of the pair goes on
    // in fill_carry.
    __m512i along = zero;
    if constexpr (kInFront) {
      if constexpr (kDown) {  // right: seeds from the cell below
        const __m512i seeds = _mm512_and_si512(
            _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi64(fr, 1), _mm512_srli_epi64(LanesUp8(prev_f, fr), 63)),
                            InLane(0, fill_carry)),
            walk_row);
        along = FillUpAcross8(seeds, walk_row);
        fill_carry = (TopBits(_mm512_or_si512(along, fr)) >> top) & 1;
      } else {  // left: seeds from the cell above
        const __m512i seeds = _mm512_and_si512(
            _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi64(fr, 1), _mm512_slli_epi64(LanesDown8(fr, prev_f), 63)),
                            InLane(top, fill_carry << 63)),
            walk_row);
        along = kGfni ? FillDownAcross8Gfni(seeds, walk_row) : FillDownAcross8(seeds, walk_row);
        fill_carry = LowBits8(_mm512_or_si512(along, fr)) & 1;
      }
      prev_f = fr;
    }
    if constexpr (kHasHash) {  // the swept bits of the '#' cells walked over
      const __m512i swept_v = _mm512_and_si512(vv, h), swept_h = _mm512_and_si512(vh, h);
      const __m512i swept_l = _mm512_and_si512(vl, h), swept_r = _mm512_and_si512(along, h);
      const __m512i any = _mm512_or_si512(_mm512_or_si512(swept_v, swept_h), _mm512_or_si512(swept_l, swept_r));
      if (Nonzero(any) != 0) {
        hash_slots[kSeen] = _mm512_or_si512(seen, swept_v);
        hash_slots[kSlots + kToHigh] = _mm512_or_si512(hash_slots[kSlots + kToHigh], swept_h);
        hash_slots[kSlots + kToLow] = _mm512_or_si512(hash_slots[kSlots + kToLow], swept_l);
        hash_slots[kSlots + kHorizontal] = _mm512_or_si512(hash_slots[kSlots + kHorizontal], swept_r);
        StoreSweptSlots(cells, words, hash_slots);
      }
    }
    __m512i gained = _mm512_andnot_si512(next_words, _mm512_or_si512(carried, along));
    if constexpr (kHasHash) gained = _mm512_andnot_si512(h, gained);
    if (const unsigned some = Nonzero(gained) & valid; some != 0) {
      // In the pass's order, like the scalar row: the groups, then their words.
      const std::int64_t first = kDown ? 0 : 1;
      if ((some >> (4 * first) & 15u) != 0) r.marks.Mark(w0 + 4 * first, true);
      if ((some >> (4 * (1 - first)) & 15u) != 0) r.marks.Mark(w0 + 4 * (1 - first), true);
      gained_any =
          _mm512_or_si512(gained_any, AddLanes8<kDown, kS>(r, w0, static_cast<int>(words), gained, next_words, some));
    }
  }
  result.gained = static_cast<std::uint64_t>(_mm512_reduce_or_epi64(gained_any));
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
template RowGain SweepRowAvx512<false, false, true, true, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx512<false, false, false, true, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx512<false, true, true, true, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx512<false, true, false, true, true>(const RowSweep&, NextWave&);
#undef KORDAVIN_ROW512
#undef KORDAVIN_AVX512
#endif

}  // namespace kordavin::internal
