// kernels_test.cpp - each fast kernel against its plain twin, directly, on
// random inputs: the fills along a row word against a cell-by-cell walk, the
// vector fills of four and eight lanes against the scalar one or a walk over
// their bits, the AVX2 and AVX-512 rows of a bit-row pass (with GFNI and
// without) against the scalar row at every row width up to several groups
// of four words, on runs of groups as the pass visits them, with a fill
// running in or not and with '#' cells and their swept bits or without;
// every kernel set's byte classifier and word scan against the portable
// ones; and the table's choice. Vector cases are skipped on processors
// without their instructions.
// g++ 12 warns that the unmasked AVX-512 intrinsics' own placeholder
// operand is (or may be) used uninitialised once they are inlined (GCC bug
// 105593, fixed in 13), as kernels/row_avx512.cpp says: off here too, where
// the 512-bit fills are inlined into their tests.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "grid.h"
#include "kernels/classify.h"
#include "kernels/fills.h"
#include "kernels/row_avx2.h"
#include "kernels/row_scalar.h"
#include "kernels/simd.h"
#include "kernels/table.h"

namespace kordavin::internal {
namespace {

// A word with each bit set with probability `density` / 8 (1 to 8), so that
// runs of open cells are short or long.
std::uint64_t RandomWord(std::mt19937_64& rng, int density) {
  std::uint64_t w = 0;
  for (int k = 0; k < 64; k += 16) {
    const std::uint64_t r = rng();
    for (int b = 0; b < 16; ++b) {
      if (static_cast<int>(r >> (3 * b % 48) & 7) < density) w |= std::uint64_t{1} << (k + b);
    }
  }
  return w;
}

// From each seed, walk towards lower (or higher) bits while the cell is open.
std::uint64_t WalkFill(std::uint64_t seeds, std::uint64_t open, bool down) {
  std::uint64_t out = seeds;
  for (int k = 0; k < 64; ++k) {
    if (!(seeds >> k & 1)) continue;
    for (int j = down ? k - 1 : k + 1; j >= 0 && j < 64 && (open >> j & 1); j += down ? -1 : 1)
      out |= std::uint64_t{1} << j;
  }
  return out;
}

TEST(Kernels, FillsMatchACellByCellWalk) {
  const std::uint64_t seed = 17;
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 100000; ++round) {
    const std::uint64_t open = RandomWord(rng, 1 + round % 8);
    const std::uint64_t seeds = RandomWord(rng, 1 + round % 3);
    ASSERT_EQ(FillDown(seeds, open), WalkFill(seeds, open, true)) << "seed " << seed << " round " << round;
    ASSERT_EQ(FillUp(seeds & open, open), WalkFill(seeds & open, open, false)) << "seed " << seed << " round " << round;
  }
}

#ifdef KORDAVIN_X86
// The vector fills, by which: of four lanes FillDown4, FillUpAcross4,
// FillDownAcross4 and FillDownAcross4Gfni; of eight lanes FillDown8,
// FillUpAcross8, FillDownAcross8 and FillDownAcross8Gfni.
enum class VectorFill { kDownEachLane, kUpAcross, kDownAcross, kDownAcrossGfni };

// Up to eight lanes of words, lane 0 first.
using Lanes = std::uint64_t[8];

template <VectorFill kFill>
__attribute__((target("avx2"))) void FillLanes4(const Lanes& g, const Lanes& p, Lanes& out) {
  const __m256i seeds = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g));
  const __m256i open = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i r;
  if constexpr (kFill == VectorFill::kDownEachLane) r = FillDown4(seeds, open);
  if constexpr (kFill == VectorFill::kUpAcross) r = FillUpAcross4(seeds, open);
  if constexpr (kFill == VectorFill::kDownAcross) r = FillDownAcross4(seeds, open);
  if constexpr (kFill == VectorFill::kDownAcrossGfni) r = FillDownAcross4Gfni(seeds, open);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), r);
}

template <VectorFill kFill>
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"))) void FillLanes8(const Lanes& g, const Lanes& p,
                                                                              Lanes& out) {
  const __m512i seeds = _mm512_loadu_si512(g);
  const __m512i open = _mm512_loadu_si512(p);
  __m512i r;
  if constexpr (kFill == VectorFill::kDownEachLane) r = FillDown8(seeds, open);
  if constexpr (kFill == VectorFill::kUpAcross) r = FillUpAcross8(seeds, open);
  if constexpr (kFill == VectorFill::kDownAcross) r = FillDownAcross8(seeds, open);
  if constexpr (kFill == VectorFill::kDownAcrossGfni) r = FillDownAcross8Gfni(seeds, open);
  _mm512_storeu_si512(out, r);
}

// The first `lanes` lanes in hexadecimal, lane 0 first, for a failure's message.
std::string HexLanes(const Lanes& w, int lanes) {
  std::ostringstream out;
  out << std::hex;
  for (int lane = 0; lane < lanes; ++lane) out << (lane == 0 ? "" : " ") << w[lane];
  return out.str();
}

// From each seed of the 64 * `lanes` bits (lane 0 lowest), walk towards
// lower (or higher) bits while the cell is open.
void WalkFillLanes(const Lanes& seeds, const Lanes& open, int lanes, bool down, Lanes& out) {
  auto bit = [](const Lanes& w, int k) { return (w[k >> 6] >> (k & 63) & 1) != 0; };
  for (int lane = 0; lane < lanes; ++lane) out[lane] = seeds[lane];
  for (int k = 0; k < 64 * lanes; ++k) {
    if (!bit(seeds, k)) continue;
    for (int j = down ? k - 1 : k + 1; j >= 0 && j < 64 * lanes && bit(open, j); j += down ? -1 : 1)
      out[j >> 6] |= std::uint64_t{1} << (j & 63);
  }
}

// The vector fill of kLanes lanes against the walk, on random words: dense
// open words, so that fills run across lanes, and now and then a lane all
// open, which a fill crosses whole (several in a row on eight lanes).
template <VectorFill kFill, int kLanes>
void ExpectVectorFill(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 50000; ++round) {
    Lanes g{}, p{}, out{}, want{};
    for (int lane = 0; lane < kLanes; ++lane) {
      p[lane] = rng() % 5 == 0 ? ~std::uint64_t{0} : RandomWord(rng, 1 + (round + 2 * lane) % 8);
      // FillDown4 and FillDown8 take seeds anywhere; the fills across lanes, within p.
      g[lane] =
          RandomWord(rng, 1 + (round + lane) % 3) & (kFill == VectorFill::kDownEachLane ? ~std::uint64_t{0} : p[lane]);
      if (rng() % 3 == 0) g[lane] = 0;
    }
    if constexpr (kLanes == 4) {
      FillLanes4<kFill>(g, p, out);
    } else {
      FillLanes8<kFill>(g, p, out);
    }
    if (kFill == VectorFill::kDownEachLane) {
      for (int lane = 0; lane < kLanes; ++lane) want[lane] = FillDown(g[lane], p[lane]);
    } else {
      WalkFillLanes(g, p, kLanes, kFill != VectorFill::kUpAcross, want);
    }
    for (int lane = 0; lane < kLanes; ++lane) {
      ASSERT_EQ(out[lane], want[lane]) << "seed " << seed << " round " << round << " lane " << lane << ", seeds "
                                       << HexLanes(g, kLanes) << ", open " << HexLanes(p, kLanes);
    }
  }
}
#endif

TEST(Kernels, FillDown4IsFillDownInEachLane) {
#ifdef KORDAVIN_X86
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  ExpectVectorFill<VectorFill::kDownEachLane, 4>(19);
#else
  GTEST_SKIP() << "not built for x86-64";
#endif
}

TEST(Kernels, FillUpAcross4FillsThe256Bits) {
#ifdef KORDAVIN_X86
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  ExpectVectorFill<VectorFill::kUpAcross, 4>(41);
#else
  GTEST_SKIP() << "not built for x86-64";
#endif
}

TEST(Kernels, FillDownAcross4FillsThe256Bits) {
#ifdef KORDAVIN_X86
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  ExpectVectorFill<VectorFill::kDownAcross, 4>(43);
#else
  GTEST_SKIP() << "not built for x86-64";
#endif
}

TEST(Kernels, FillDownAcross4GfniFillsThe256Bits) {
#ifdef KORDAVIN_X86
  if (!HasAvx2() || !HasGfni()) GTEST_SKIP() << "no AVX2 and GFNI on this processor";
  ExpectVectorFill<VectorFill::kDownAcrossGfni, 4>(37);
#else
  GTEST_SKIP() << "not built for x86-64";
#endif
}

// The 512-bit fills, as the AVX-512 row takes them.
TEST(Kernels, FillsOfEightLanesFillThe512Bits) {
#ifdef KORDAVIN_X86
  if (!HasAvx512()) GTEST_SKIP() << "no AVX-512 (F, BW, DQ, VL) on this processor";
  ExpectVectorFill<VectorFill::kDownEachLane, 8>(53);
  ExpectVectorFill<VectorFill::kUpAcross, 8>(59);
  ExpectVectorFill<VectorFill::kDownAcross, 8>(61);
  if (!HasGfni()) GTEST_SKIP() << "no GFNI on this processor: FillDownAcross8Gfni not run";
  ExpectVectorFill<VectorFill::kDownAcrossGfni, 8>(67);
#else
  GTEST_SKIP() << "not built for x86-64";
#endif
}

// The state one row of a pass reads and writes: the row before and the row
// itself (kSlots words per word position, front in kWaveA, next wave in
// kWaveB), the three carry rows, and the next wave's notes and group bits.
struct RowState {
  std::int64_t W = 0;
  std::int64_t S = kSlots;           // words per word position: kHashSlots with '#'
  std::vector<std::uint64_t> cells;  // two rows and the tail the AVX2 row reads past; '#' words within
  std::vector<std::uint64_t> carry;  // three rows of whole groups
  std::vector<WordNote> notes;
  std::vector<std::uint64_t> groups;  // the next wave's group bits of both rows
  NextWave next;

  // Front words in [lo, hi] only, as the pass visits every group with front
  // words; carries into the row in words [carry_lo, carry_hi] only.
  RowState(std::mt19937_64& rng, std::int64_t words, std::int64_t n, std::int64_t lo, std::int64_t hi,
           std::int64_t carry_lo, std::int64_t carry_hi, bool with_hash)
      : W(words),
        S(with_hash ? kHashSlots : kSlots),
        cells(2 * static_cast<std::size_t>(S * words) + kTailWords, 0),
        carry(3 * static_cast<std::size_t>((words + 3) & ~std::int64_t{3}), 0),
        notes(2 * static_cast<std::size_t>(words) + 1),
        groups(2 * static_cast<std::size_t>(GroupBitWords(words)), 0) {
    const int density = 1 + static_cast<int>(rng() % 8);
    for (std::int64_t i = 0; i < 2; ++i) {
      for (std::int64_t w = 0; w < W; ++w) {
        const std::uint64_t in_row = 64 * (w + 1) <= n ? ~std::uint64_t{0} : (std::uint64_t{1} << (n - 64 * w)) - 1;
        std::uint64_t* word = &cells[static_cast<std::size_t>(S * (i * W + w))];
        word[kOpen] = RandomWord(rng, density) & in_row;
        word[kSeen] = RandomWord(rng, 2) & in_row;
        word[kWaveA] = RandomWord(rng, 1) & in_row & ~word[kSeen];  // the front
        word[kWaveB] = RandomWord(rng, 1) & in_row & ~word[kSeen];  // the next wave so far
        if (w < lo || w > hi) word[kWaveA] = 0;
        if (with_hash) {  // '#' among the open cells, never in a wave; swept bits on some
          std::uint64_t* hash = word + kSlots;
          hash[kHash] = RandomWord(rng, 4) & word[kOpen];
          for (int axis = kHorizontal; axis <= kDiagonal; ++axis) hash[axis] = RandomWord(rng, 3) & hash[kHash];
          word[kWaveA] &= ~hash[kHash];
          word[kWaveB] &= ~hash[kHash];
        }
      }
    }
    const std::size_t row_words = carry.size() / 3;
    for (std::size_t c = 0; c < 3; ++c) {
      for (std::int64_t w = carry_lo; w <= carry_hi; ++w) {
        carry[c * row_words + static_cast<std::size_t>(w)] = RandomWord(rng, 2);
      }
    }
    next.notes = notes.data();
    next.groups = groups.data();
    next.group_stride = GroupBitWords(words);
    // Room for every note of the row, or (one row in three) less, and notes
    // already there, so that the notes fill up within the row or are lost
    // before it.
    const auto room = static_cast<std::int64_t>(notes.size()) - 1;
    next.notes_capacity = rng() % 3 != 0 ? room - static_cast<std::int64_t>(rng() % 3)
                                         : static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(words + 1));
    next.noted =
        rng() % 4 == 0 ? static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(next.notes_capacity + 2)) : 0;
  }

  RowSweep Sweep(bool from_front, bool in_front, std::int64_t lo, std::int64_t hi, std::uint64_t fill) {
    const std::size_t row_words = carry.size() / 3;
    RowSweep r;
    r.i = 1;
    r.W = W;
    r.lo = lo;
    r.hi = hi;
    r.fill = fill;
    r.cells = cells.data() + S * W;
    r.hashes = S == kHashSlots ? r.cells + kSlots : nullptr;
    r.front_from = from_front ? cells.data() + kWaveA : nullptr;
    r.front_here = in_front ? r.cells + kWaveA : nullptr;
    r.next_slot = kWaveB;
    r.carry_vertical = carry.data();
    r.carry_higher = carry.data() + row_words;
    r.carry_lower = carry.data() + 2 * row_words;
    return r;
  }
};

#ifdef KORDAVIN_X86
// The row of a set's kernels against the scalar row on one random row.
template <bool kDown, bool kHasHash, bool kFromFront, bool kInFront>
void ExpectRowsAgree(std::mt19937_64& rng, const std::string& context, const Kernels& set) {
  const std::int64_t W = 1 + static_cast<std::int64_t>(rng() % 14);
  const std::int64_t n = 64 * (W - 1) + 1 + static_cast<std::int64_t>(rng() % 64);
  // The words visited, a run of whole groups as the pass visits them (the
  // whole row one time in four); carries within them, and a fill running in
  // where the row holds front words.
  const std::int64_t groups = GroupsOf(W);
  std::int64_t g_lo = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(groups));
  std::int64_t g_hi = g_lo + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(groups - g_lo));
  if (rng() % 4 == 0) g_lo = 0, g_hi = groups - 1;
  const std::int64_t lo = kGroupWords * g_lo, hi = std::min(kGroupWords * g_hi + kGroupWords - 1, W - 1);
  const std::int64_t carry_lo = lo + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
  const std::int64_t carry_hi =
      carry_lo + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(hi - carry_lo + 1));
  // (from a word before the run in the pass's order, so never at the row's end)
  const std::uint64_t fill = kInFront && (kDown ? lo > 0 : hi < W - 1) ? rng() & 1 : 0;
  const std::uint64_t state_seed = rng();
  std::mt19937_64 a_rng(state_seed), b_rng(state_seed);
  RowState scalar(a_rng, W, n, lo, hi, carry_lo, carry_hi, kHasHash);
  RowState avx2(b_rng, W, n, lo, hi, carry_lo, carry_hi, kHasHash);
  const RowGain s =
      SweepRow<kDown, kHasHash, kFromFront, kInFront>(scalar.Sweep(kFromFront, kInFront, lo, hi, fill), scalar.next);
  const RowKernel kernel = set.row[kDown][kHasHash][kFromFront][kInFront];
  const RowGain v = kernel(avx2.Sweep(kFromFront, kInFront, lo, hi, fill), avx2.next);
  const std::string where = context + " W " + std::to_string(W) + " n " + std::to_string(n) + " words " +
                            std::to_string(lo) + ".." + std::to_string(hi) + " fill " + std::to_string(fill) +
                            " state seed " + std::to_string(state_seed);
  ASSERT_EQ(s.gained, v.gained) << where;
  ASSERT_EQ(s.carry_lo, v.carry_lo) << where;
  ASSERT_EQ(s.carry_hi, v.carry_hi) << where;
  if (kDown ? hi < W - 1 : lo > 0) {  // else there is no word to run into
    ASSERT_EQ(s.fill, v.fill) << where;
  }
  ASSERT_EQ(scalar.groups, avx2.groups) << "group bits differ " << where;
  ASSERT_EQ(scalar.carry, avx2.carry) << "carries differ " << where;
  ASSERT_EQ(scalar.cells, avx2.cells) << "planes or swept bits differ " << where;
  ASSERT_EQ(scalar.next.size, avx2.next.size) << where;
  ASSERT_EQ(scalar.next.noted, avx2.next.noted) << where;
  for (std::int64_t k = 0; k < std::min(scalar.next.noted, scalar.next.notes_capacity + 1); ++k) {
    const WordNote& x = scalar.notes[static_cast<std::size_t>(k)];
    const WordNote& y = avx2.notes[static_cast<std::size_t>(k)];
    ASSERT_TRUE(x.i == y.i && x.w == y.w && x.bits == y.bits) << "note " << k << " differs " << where;
  }
}

// Every vector row of `set`, word for word against the scalar row.
void ExpectSetMatchesTheScalarRow(const Kernels& set, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 4000; ++round) {
    const std::string context =
        std::string(set.name) + " seed " + std::to_string(seed) + " round " + std::to_string(round);
    for (const bool hash : {false, true}) {
      const std::string kind = context + (hash ? " with '#'" : "");
      auto agree = [&](auto down, auto from_front, auto in_front, const char* what) {
        constexpr bool kD = decltype(down)::value, kF = decltype(from_front)::value, kI = decltype(in_front)::value;
        if (hash) ExpectRowsAgree<kD, true, kF, kI>(rng, kind + what, set);
        else ExpectRowsAgree<kD, false, kF, kI>(rng, kind + what, set);
      };
      using T = std::true_type;
      using F = std::false_type;
      agree(T{}, T{}, T{}, " down, from and in the front");
      agree(T{}, T{}, F{}, " down, from the front");
      agree(T{}, F{}, T{}, " down, in the front");
      agree(T{}, F{}, F{}, " down, carries only");
      agree(F{}, T{}, T{}, " up, from and in the front");
      agree(F{}, T{}, F{}, " up, from the front");
      agree(F{}, F{}, T{}, " up, in the front");
      agree(F{}, F{}, F{}, " up, carries only");
    }
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The vector sets as this processor runs them (with GFNI where it has it),
// and as a processor without GFNI does.
TEST(Kernels, Avx2RowMatchesTheScalarRow) {
  if (KernelsFor(KernelSet::kAvx2) == nullptr) GTEST_SKIP() << "no AVX2 on this processor";
  ExpectSetMatchesTheScalarRow(*KernelsFor(KernelSet::kAvx2), 23);
}

TEST(Kernels, Avx2RowWithoutGfniMatchesTheScalarRow) {
  if (KernelsWithoutGfni(KernelSet::kAvx2) == nullptr) GTEST_SKIP() << "no AVX2 on this processor";
  ExpectSetMatchesTheScalarRow(*KernelsWithoutGfni(KernelSet::kAvx2), 31);
}

TEST(Kernels, Avx512RowMatchesTheScalarRow) {
  if (KernelsFor(KernelSet::kAvx512) == nullptr) GTEST_SKIP() << "no AVX-512 (F, BW, DQ, VL) on this processor";
  ExpectSetMatchesTheScalarRow(*KernelsFor(KernelSet::kAvx512), 29);
}

TEST(Kernels, Avx512RowWithoutGfniMatchesTheScalarRow) {
  if (KernelsWithoutGfni(KernelSet::kAvx512) == nullptr) GTEST_SKIP() << "no AVX-512 (F, BW, DQ, VL) on this processor";
  ExpectSetMatchesTheScalarRow(*KernelsWithoutGfni(KernelSet::kAvx512), 71);
}

#endif

// Every kernel set's reader kernels against the portable ones.
TEST(Kernels, ByteClassifiersMatchThePortableOne) {
  std::mt19937_64 rng(11);
  const char alphabet[] = {'0', '1', '#', '\0', ' ', 'a', '\x80', '\xff', '\x31', '\x23'};
  char block[64];
  for (const KernelSet set : RunnableKernelSets()) {
    const Kernels& kernels = *KernelsFor(set);
    for (int round = 0; round < 20000; ++round) {
      for (char& c : block) c = alphabet[rng() % std::size(alphabet)];
      const ByteMasks a = ClassifyPortable(block), b = kernels.classify(block);
      ASSERT_EQ(a.blocked, b.blocked) << kernels.name << " round " << round;
      ASSERT_EQ(a.hash, b.hash) << kernels.name << " round " << round;
    }
  }
}

TEST(Kernels, WordScansMatchThePortableScan) {
  std::mt19937_64 rng(13);
  const char alphabet[] = {'0',    '1',    '#',    ' ', '\t', '\n',   '\v',   '\f',   '\r',
                           '\x08', '\x0e', '\x1f', '!', '\0', '\x80', '\x89', '\xa0', '\xff'};
  for (const KernelSet set : RunnableKernelSets()) {
    const Kernels& kernels = *KernelsFor(set);
    for (int round = 0; round < 20000; ++round) {
      std::string bytes(rng() % 80, '0');
      for (char& c : bytes) c = rng() % 4 == 0 ? alphabet[rng() % std::size(alphabet)] : '0';
      ASSERT_EQ(kernels.word_length(bytes.data(), bytes.size()), WordLengthPortable(bytes.data(), bytes.size()))
          << kernels.name << " round " << round;
    }
  }
}

// The table holds each set's own kernels, and forcing a set is undone.
TEST(Kernels, TheTableIsChosenOnceAndForcedOneWay) {
  const KernelSet best = BestKernelSet();
  EXPECT_EQ(ActiveKernels().set, best);
  EXPECT_EQ(KernelsFor(KernelSet::kPortable)->classify, &ClassifyPortable);
  {
    const ScopedKernels portable(KernelSet::kPortable);
    EXPECT_EQ(ActiveKernels().set, KernelSet::kPortable);
  }
  EXPECT_EQ(ActiveKernels().set, best);
#ifdef KORDAVIN_X86
  EXPECT_EQ(KernelsFor(KernelSet::kAvx2) != nullptr, HasAvx2());
  EXPECT_EQ(KernelsFor(KernelSet::kAvx512) != nullptr, HasAvx512() && HasAvx2());
  // The widest set where it does not lower the clock (GFNI says so), else AVX2.
  const KernelSet want = HasAvx512() && HasAvx2() && HasGfni() ? KernelSet::kAvx512
                         : HasAvx2()                           ? KernelSet::kAvx2
                                                               : KernelSet::kPortable;
  EXPECT_EQ(best, want);
#else
  EXPECT_EQ(best, KernelSet::kPortable);
  EXPECT_EQ(KernelsFor(KernelSet::kAvx2), nullptr);
  EXPECT_EQ(KernelsFor(KernelSet::kAvx512), nullptr);
#endif
  // Each set by its name, and no set for another name.
  for (const KernelSet set : {KernelSet::kPortable, KernelSet::kAvx2, KernelSet::kAvx512}) {
    const char* const name = set == KernelSet::kPortable ? "portable" : set == KernelSet::kAvx2 ? "avx2" : "avx512";
    ASSERT_NE(KernelSetNamed(name), nullptr) << name;
    EXPECT_EQ(*KernelSetNamed(name), set) << name;
    if (KernelsFor(set) != nullptr) {
      EXPECT_STREQ(KernelsFor(set)->name, name);
    }
  }
  EXPECT_EQ(KernelSetNamed("sse2"), nullptr);
}

}  // namespace
}  // namespace kordavin::internal
