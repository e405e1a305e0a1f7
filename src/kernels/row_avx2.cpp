// row_avx2.cpp - see row_avx2.h.
//
// Within a group the slides are carried by shifts across the four lanes;
// words past the row (in the last group) are masked off. A fill along the
// row that runs out of a lane goes on in the next (rare: the fill must
// reach the lane's last cell): by the carries of an addition over the
// group's 256 bits, or, for the fill to the left without GFNI, by a second
// fill from the tops of the lanes it enters (kernels/fills.h).
#include "kernels/row_avx2.h"

#include <algorithm>
#include <bit>

#include "kernels/fills.h"
#include "kernels/simd.h"

namespace kordavin::internal {

#ifdef KORDAVIN_X86
namespace {

// The first four words of each of the four word positions from p (kS words
// apart), as four vectors by slot: out[slot] holds that slot's word of each
// position.
template <int kS>
__attribute__((target("avx2"))) inline void LoadSlots(const std::uint64_t* p, __m256i (&out)[4]) {
  constexpr std::ptrdiff_t S = kS;
  const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + S));
  const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * S));
  const __m256i v3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3 * S));
  const __m256i t0 = _mm256_unpacklo_epi64(v0, v1), t1 = _mm256_unpackhi_epi64(v0, v1);
  const __m256i t2 = _mm256_unpacklo_epi64(v2, v3), t3 = _mm256_unpackhi_epi64(v2, v3);
  out[0] = _mm256_permute2x128_si256(t0, t2, 0x20);
  out[1] = _mm256_permute2x128_si256(t1, t3, 0x20);
  out[2] = _mm256_permute2x128_si256(t0, t2, 0x31);
  out[3] = _mm256_permute2x128_si256(t1, t3, 0x31);
}

// The search's three words (slots 1 .. 3) of the first `count` of four word
// positions from p (kS words apart) back from the slot vectors; slot 0 and
// the positions past the row are not written, as another thread may read
// them meanwhile (the instance's '#' words, which the search from the last
// row copies).
template <int kS>
__attribute__((target("avx2"))) inline void StoreSearchSlots(std::uint64_t* p, const __m256i (&in)[4], int count) {
  const __m256i a = _mm256_permute2x128_si256(in[0], in[2], 0x20), b = _mm256_permute2x128_si256(in[1], in[3], 0x20);
  const __m256i c = _mm256_permute2x128_si256(in[0], in[2], 0x31), d = _mm256_permute2x128_si256(in[1], in[3], 0x31);
  const __m256i position[4] = {_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b), _mm256_unpacklo_epi64(c, d),
                               _mm256_unpackhi_epi64(c, d)};
  const __m256i search_slots = _mm256_set_epi64x(-1, -1, -1, 0);
  for (int k = 0; k < count; ++k) {
    _mm256_maskstore_epi64(reinterpret_cast<long long*>(p + std::ptrdiff_t{kS} * k), search_slots, position[k]);
  }
}

// The open cells a slide walks onto on a grid with '#': not recorded nor in
// this row's front, unless '#' (never a stopping place), and for a '#' cell
// not swept along the slide's axis yet.
__attribute__((target("avx2"))) inline __m256i WalkOverHash(__m256i open, __m256i seen, __m256i fr, __m256i h,
                                                            __m256i swept) {
  const __m256i stop = _mm256_or_si256(_mm256_andnot_si256(h, _mm256_or_si256(seen, fr)), _mm256_and_si256(swept, h));
  return _mm256_andnot_si256(stop, open);
}

// The diagonal slides of the group moved a column: `sh` towards higher
// columns, `sl` towards lower, with the bits that cross in from the group
// passed before (`prev`) and from the word ahead; `prev` and `prev_edge`
// become this group's, for the next.
template <bool kDown>
__attribute__((target("avx2"), always_inline)) inline void MoveDiagonals(__m256i sh, __m256i sl, std::uint64_t ahead,
                                                                         __m256i& prev, std::uint64_t& prev_edge,
                                                                         __m256i& moved_h, __m256i& moved_l) {
  if constexpr (kDown) {  // groups ascending: the one below passed, the one above ahead
    moved_h = _mm256_or_si256(_mm256_slli_epi64(sh, 1), _mm256_srli_epi64(LanesUp(prev, sh), 63));
    moved_l = _mm256_or_si256(_mm256_srli_epi64(sl, 1), _mm256_slli_epi64(LanesDown(sl, InLane0(ahead)), 63));
    prev = sh;
    prev_edge = static_cast<std::uint64_t>(_mm256_movemask_pd(_mm256_castsi256_pd(sh))) >> 3;
  } else {  // groups descending: the one above passed, the one below ahead
    moved_h = _mm256_or_si256(_mm256_slli_epi64(sh, 1), _mm256_srli_epi64(LanesUp(InLane3(ahead), sh), 63));
    moved_l = _mm256_or_si256(_mm256_srli_epi64(sl, 1), _mm256_slli_epi64(LanesDown(sl, prev), 63));
    prev = sl;
    prev_edge = static_cast<std::uint64_t>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_slli_epi64(sl, 63)))) & 1;
  }
}

// The cells that the front's slides along the row reach within the group,
// from the front `fr`, the group passed before (`prev_f`) and the fill that
// runs in (`fill_carry`, then the fill that runs on out of the group): to
// the right going down, by one addition over the group's 256 bits; to the
// left going up, with kGfni by the same on the bits reversed, else by
// doubling steps in each lane, carried on across the lanes. Carried across
// the lanes in vector code rather than lane by lane (where the scalar
// lanes' stores, read back as one vector, wait), the rooms family's search
// took 0.92 of its time at 10^8 cells, the random ones within 1% of theirs
// (docs/design.md).
template <bool kDown, bool kGfni>
__attribute__((target("avx2"), always_inline)) inline __m256i AlongRow(__m256i fr, __m256i prev_f, __m256i walk_row,
                                                                       std::uint64_t& fill_carry) {
  __m256i along;
  if constexpr (kDown) {  // right: seeds from the cell below
    const __m256i seeds = _mm256_and_si256(
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi64(fr, 1), _mm256_srli_epi64(LanesUp(prev_f, fr), 63)),
                        InLane0(fill_carry)),
        walk_row);
    along = FillUpAcross4(seeds, walk_row);
    fill_carry = static_cast<std::uint64_t>(_mm256_extract_epi64(_mm256_or_si256(along, fr), 3)) >> 63;
  } else {  // left: seeds from the cell above
    const __m256i seeds = _mm256_and_si256(
        _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi64(fr, 1), _mm256_slli_epi64(LanesDown(fr, prev_f), 63)),
                        InLane3(fill_carry << 63)),
        walk_row);
    along = kGfni ? FillDownAcross4Gfni(seeds, walk_row) : FillDownAcross4(seeds, walk_row);
    fill_carry = static_cast<std::uint64_t>(_mm256_extract_epi64(_mm256_or_si256(along, fr), 0)) & 1;
  }
  return along;
}

// The swept bits of the '#' cells (`h`) that the group's slides walked
// over: vertical (vv, into kSeen), towards higher and lower columns (vh,
// vl) and along the row (along), into the '#' words of the group's
// positions, loaded as `hash_slots`.
template <int kS, int kToHigh, int kToLow>
__attribute__((target("avx2"), always_inline)) inline void MarkSwept(RowWork& r, std::int64_t w0, __m256i h, __m256i vv,
                                                                     __m256i vh, __m256i vl, __m256i along,
                                                                     __m256i (&hash_slots)[4]) {
  const __m256i swept_v = _mm256_and_si256(vv, h), swept_h = _mm256_and_si256(vh, h);
  const __m256i swept_l = _mm256_and_si256(vl, h), swept_row = _mm256_and_si256(along, h);
  const __m256i any = _mm256_or_si256(_mm256_or_si256(swept_v, swept_h), _mm256_or_si256(swept_l, swept_row));
  if (_mm256_testz_si256(any, any)) return;
  hash_slots[kToHigh] = _mm256_or_si256(hash_slots[kToHigh], swept_h);
  hash_slots[kToLow] = _mm256_or_si256(hash_slots[kToLow], swept_l);
  hash_slots[kHorizontal] = _mm256_or_si256(hash_slots[kHorizontal], swept_row);
  StoreSearchSlots<kS>(r.hashes + kS * w0, hash_slots, static_cast<int>(std::min<std::int64_t>(r.W - w0, 4)));
  if (!_mm256_testz_si256(swept_v, swept_v)) {  // the vertical swept bits, in kSeen
    alignas(32) std::uint64_t v[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(v), swept_v);
    for (int lane = 0; lane < 4; ++lane) r.cells[kS * (w0 + lane) + kSeen] |= v[lane];
  }
}

// The lanes of `v` whose bits are set in `lanes` (bits 0 to 3), packed
// into the low lanes in order; the lanes above are unspecified.
__attribute__((target("avx2"), always_inline)) inline __m256i CompressLanes(__m256i v, unsigned lanes) {
  // For each mask, the 32-bit halves of its lanes in order, then anything.
  static constexpr std::uint32_t kPick[16] = {0x76543210, 0x76543210, 0x76543232, 0x76543210, 0x76545454, 0x76545410,
                                              0x76545432, 0x76543210, 0x76767676, 0x76767610, 0x76767632, 0x76763210,
                                              0x76767654, 0x76765410, 0x76765432, 0x76543210};
  const __m256i nibbles = _mm256_srlv_epi32(_mm256_set1_epi32(static_cast<int>(kPick[lanes & 15u])),
                                            _mm256_set_epi32(28, 24, 20, 16, 12, 8, 4, 0));
  return _mm256_permutevar8x32_epi32(v, _mm256_and_si256(nibbles, _mm256_set1_epi32(7)));
}

// The group's gains (`gained`, the first `lanes` lanes in the row) to the
// next wave, as the scalar row's NextWave::Add adds them word by word: the
// next wave's words of the group's positions (`next_words` as loaded, kS
// words apart) written back, the count, and the notes in the pass's order,
// packed in vector code while four more fit, else lane by lane
// (RowWork::NoteLanes). The union of the gains goes into
// result.gained. Packed, the search on random 0.3 to 0.55 took 0.96 to
// 0.97 of its time, rooms 0.94 (docs/design.md).
template <bool kDown, int kS>
__attribute__((target("avx2"), always_inline)) inline void AddLanes4(RowWork& r, std::int64_t w0, int lanes,
                                                                     __m256i gained, __m256i next_words,
                                                                     RowGain& result) {
  alignas(32) std::uint64_t add[4], next[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(add), gained);
  _mm256_store_si256(reinterpret_cast<__m256i*>(next), _mm256_or_si256(next_words, gained));
  for (int k = 0; k < lanes; ++k) r.cells[kS * (w0 + k) + r.next_slot] = next[k];
  const unsigned some = ~ZeroLanes(gained) & 15u;
  const auto count = static_cast<int>((0x4332322132212110ULL >> (4 * some)) & 15u);  // bits set in `some`
  result.gained |= add[0] | add[1] | add[2] | add[3];
  NextWave& next_wave = r.next;
  next_wave.size += count;
  if (next_wave.noted + 4 <= next_wave.notes_capacity + 1) {
    // A note is two words, (i, w) and the bits; going up, the lanes in reverse.
    __m256i where =
        _mm256_or_si256(_mm256_set1_epi64x(static_cast<std::uint32_t>(r.i)),
                        _mm256_slli_epi64(_mm256_add_epi64(_mm256_set1_epi64x(w0), _mm256_set_epi64x(3, 2, 1, 0)), 32));
    __m256i bits = gained;
    unsigned order = some;
    if constexpr (!kDown) {
      where = _mm256_permute4x64_epi64(where, 0x1B);
      bits = _mm256_permute4x64_epi64(bits, 0x1B);
      order = ReverseLanes<4>(some);
    }
    where = CompressLanes(where, order);
    bits = CompressLanes(bits, order);
    const __m256i low = _mm256_unpacklo_epi64(where, bits), high = _mm256_unpackhi_epi64(where, bits);
    auto* const out = reinterpret_cast<__m256i*>(next_wave.notes + next_wave.noted);
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(low, high, 0x31));
    next_wave.noted += count;
  } else {
    r.NoteLanes<kDown>(add, w0, lanes);
  }
}

}  // namespace

template <bool kDown, bool kHasHash, bool kFromFront, bool kInFront, bool kGfni>
__attribute__((target("avx2"))) RowGain SweepRowAvx2(const RowSweep& row, NextWave& next_wave) {
  static_assert(!kGfni || (!kDown && kInFront), "GFNI serves the left fill, of rows of the front going up");
  // The diagonal slides' axes: their slots among the '#' words.
  constexpr int kToHigh = kAxisToHigh<kDown>, kToLow = kAxisToLow<kDown>;
  // Short names, by the three kinds of slide of the pass (v vertical, h
  // towards higher columns, l towards lower): c* the carries in from the row
  // before, s* those plus the front of the row before, moved_* the diagonal
  // ones shifted a column, v* what walks on over this row (the carries out).
  constexpr int kS = kStride<kHasHash>;
  RowWork r(row, next_wave);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi64x(-1);
  const bool next_in_b = r.next_slot == kWaveB;
  const std::int64_t g_lo = GroupOf(r.lo), g_hi = GroupOf(r.hi);
  // The lanes of the row's last group that lie in the row.
  const std::int64_t tail = r.W % 4;
  const __m256i tail_valid = _mm256_set_epi64x(0, tail == 0 || tail > 2 ? -1 : 0, tail == 0 || tail > 1 ? -1 : 0, -1);
  __m256i prev = zero;          // the group passed last: its sh (going down) or sl (going up)
  std::uint64_t prev_edge = 0;  // its bit that crosses into this group
  __m256i prev_f = zero;        // and its front words of this row
  std::uint64_t fill_carry = row.fill;
  RowGain result{0, r.W, -1, 0};
  for (std::int64_t k = 0; k <= g_hi - g_lo; ++k) {
    const std::int64_t g = kDown ? g_lo + k : g_hi - k;
    const std::int64_t w0 = FirstWordOf(g);
    const __m256i valid = w0 + 4 <= r.W ? ones : tail_valid;
    const __m256i fs = kFromFront ? _mm256_and_si256(EveryNth<kS>(r.front_from + kS * w0), valid) : zero;
    const __m256i fr = kInFront ? _mm256_and_si256(EveryNth<kS>(r.front_here + kS * w0), valid) : zero;
    const __m256i sv = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.cv + w0)), fs);
    const __m256i sh = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.ch + w0)), fs);
    const __m256i sl = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.cl + w0)), fs);
    // What crosses into the group from the word ahead of it (not yet
    // overwritten); from the group passed it is in prev.
    const std::uint64_t ahead = r.Ahead<kDown, kFromFront, kS>(w0, w0 + 4);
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
    // The four word positions of this row, transposed into open, seen and
    // the two wave slots; with '#', the '#' words likewise.
    __m256i slots[4];
    LoadSlots<kS>(r.cells + kS * w0, slots);
    const __m256i open = _mm256_and_si256(slots[kOpen], valid);
    const __m256i seen = slots[kSeen];
    const __m256i wave_a = slots[kWaveA];
    const __m256i wave_b = slots[kWaveB];
    [[maybe_unused]] __m256i hash_slots[4];
    [[maybe_unused]] __m256i h = zero;
    if constexpr (kHasHash) {
      LoadSlots<kS>(r.hashes + kS * w0, hash_slots);
      h = hash_slots[kHash];
    }
    const __m256i next_words = next_in_b ? wave_b : wave_a;
    __m256i moved_h, moved_l;
    MoveDiagonals<kDown>(sh, sl, ahead, prev, prev_edge, moved_h, moved_l);
    const __m256i walk = _mm256_andnot_si256(_mm256_or_si256(seen, fr), open);
    // Where a slide along each axis walks on: as the scalar row's walk().
    __m256i walk_high = walk, walk_low = walk, walk_row = walk;
    if constexpr (kHasHash) {
      walk_high = WalkOverHash(open, seen, fr, h, hash_slots[kToHigh]);
      walk_low = WalkOverHash(open, seen, fr, h, hash_slots[kToLow]);
      walk_row = WalkOverHash(open, seen, fr, h, hash_slots[kHorizontal]);
    }
    const __m256i vv = _mm256_and_si256(sv, walk);
    const __m256i vh = _mm256_and_si256(moved_h, walk_high);
    const __m256i vl = _mm256_and_si256(moved_l, walk_low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.cv + w0), vv);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.ch + w0), vh);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.cl + w0), vl);
    const __m256i carried = _mm256_or_si256(_mm256_or_si256(vv, vh), vl);
    {
      const unsigned some = ~ZeroLanes(carried) & 15u;
      if (some != 0) {
        result.carry_lo = std::min<std::int64_t>(result.carry_lo, w0 + std::countr_zero(some));
        result.carry_hi = std::max<std::int64_t>(result.carry_hi, w0 + 31 - std::countl_zero(some));
      }
    }
    __m256i along = zero;
    if constexpr (kInFront) {
      along = AlongRow<kDown, kGfni>(fr, prev_f, walk_row, fill_carry);
      prev_f = fr;
    }
    if constexpr (kHasHash) MarkSwept<kS, kToHigh, kToLow>(r, w0, h, vv, vh, vl, along, hash_slots);
    __m256i gained = _mm256_andnot_si256(next_words, _mm256_or_si256(carried, along));
    if constexpr (kHasHash) gained = _mm256_andnot_si256(h, gained);
    if (!_mm256_testz_si256(gained, gained)) {
      r.marks.Mark(w0, true);
      // The last group's lanes past the row gain nothing.
      AddLanes4<kDown, kS>(r, w0, static_cast<int>(std::min<std::int64_t>(r.W - w0, 4)), gained, next_words, result);
    }
  }
  return r.Close(next_wave, result, fill_carry);
}
template RowGain SweepRowAvx2<true, false, true, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<true, false, true, false>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<true, false, false, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<true, false, false, false>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<true, true, true, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<true, true, true, false>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<true, true, false, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<true, true, false, false>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, false, true, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, false, true, false>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, false, false, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, false, false, false>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, true, true, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, true, true, false>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, true, false, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, true, false, false>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, false, true, true, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, false, false, true, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, true, true, true, true>(const RowSweep&, NextWave&);
template RowGain SweepRowAvx2<false, true, false, true, true>(const RowSweep&, NextWave&);
#endif

}  // namespace kordavin::internal
