// families_test.cpp - the benchmark's instance families: bench/gen writes
// the same bytes for the same arguments, each family is solvable or not as
// designed, and on every family at 2000 x 2000 (700 x 700 under valgrind and
// the sanitizers, KORDAVIN_LARGE_SIDE) the program's engine (the forms of
// tests/engine_forms.h marked large) answers like the per-cell search, which
// lee_test.cpp holds to the plain waves; at 300 x 300 the plain waves run too.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <string>
#include <vector>

#include "engine_forms.h"
#include "families.h"
#include "grids.h"
#include "instance/read.h"
#include "plain_waves.h"
#include "search/lee.h"
#include "swept_lee.h"

namespace kordavin::internal {
namespace {

using testing::Args;
using testing::BitAnswer;
using testing::ByteAnswer;
using testing::Generate;
using testing::kFamilies;

#ifndef KORDAVIN_LARGE_SIDE
#define KORDAVIN_LARGE_SIDE 2000
#endif
#ifndef KORDAVIN_CORRIDOR_SEEDS
#define KORDAVIN_CORRIDOR_SEEDS 4
#endif

TEST(Families, DeterministicAndSolvableAsDesigned) {
  struct Family {
    std::string args;
    bool solvable;
  };
  const std::vector<Family> families = {
      {"open 41 37 1", true},
      {"serpentine 41 37 1", true},
      {"serpentine 40 36 1", true},
      {"maze 41 37 1", true},
      {"maze 40 36 2", true},
      {"spiral 41 37 1", false},
      {"spiral 40 36 1", false},
      {"random 41 37 1 0", true},
      {"random 41 37 1 1", false},
      {"hashes 41 37 1 0", true},
      {"vserpentine 41 37 1", true},
      {"vserpentine 40 36 1", true},
      {"vserpentine 5 2 1", true},
      {"vserpentine-hashes 41 37 1", true},
      {"vserpentine-hashes 40 36 1", true},
      {"comb 41 37 1", true},
      {"comb 40 36 1", true},
      {"comb 6 4 1", true},
      {"zigzag 41 37 1", true},
      {"zigzag 40 36 1", true},
      {"zigzag 6 2 1", true},
      {"zigzag 9 7 1", true},
      {"diagonals 41 37 1", true},
      {"diagonals 40 36 2", true},
      {"diagonals 8 6 1", true},
      {"diagonals 9 7 1", true},
      {"vwalls 41 37 1", true},
      {"vwalls 40 36 2", true},
      {"vwalls 5 2 1", true},
      {"rooms 250 230 1", true},
      {"rooms 101 101 2", true},
      {"rooms 30 20 1", true},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.args);
    const std::string text = Generate(f.args);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text, Generate(f.args)) << "not deterministic";
    EXPECT_EQ(ByteAnswer<PlainLee>(text) != "NO SOLUTION", f.solvable);
  }
  EXPECT_NE(Generate("random 41 37 1 0.3"), Generate("random 41 37 2 0.3")) << "seed ignored";
  // 20 blocked rows: one slide down through the first gap, then along each
  // corridor and down through the next gap: 39 slides, answer 38.
  EXPECT_EQ(ByteAnswer<PlainLee>(Generate("serpentine 41 37 1")), "38\n");
  // 19 corridors: one slide down corridor 0, then for each of the other 18
  // one through the gap into it and one along it, the last one's into the
  // last row: 37 slides, answer 36; the '#' cells change no slide.
  EXPECT_EQ(ByteAnswer<PlainLee>(Generate("vserpentine 41 37 1")), "36\n");
  EXPECT_EQ(ByteAnswer<PlainLee>(Generate("vserpentine-hashes 41 37 1")), "36\n");
  // Down (1, 0), (2, 1), (3, 0): then the band's three rows in one slide
  // that runs on down the exit's diagonal into the last row: 4 slides.
  EXPECT_EQ(ByteAnswer<PlainLee>(Generate("diagonals 9 7 1")), "3\n");
}

// Every family at `size`: the program's engine, in every large form,
// against `reference`.
template <int (*Reference)(ByteGrid&)>
void ExpectEnginesAgree(int size, int seed) {
  for (const std::string& family : kFamilies) {
    SCOPED_TRACE(family + " at " + std::to_string(size));
    const std::string text = Generate(Args(family, size, seed));
    const std::string expected = ByteAnswer<Reference>(text);
    for (const testing::EngineForm& form : testing::EngineForms()) {
      if (!form.large) continue;
      const ScopedKernels kernels(form.kernels);
      EXPECT_EQ(BitAnswer(text, form.options), expected) << form.name;
    }
  }
}

// The grid that bench/gen makes from `args`, in every engine form with its
// whole state checked after every wave, against the plain waves.
void EveryFormMatchesThePlainWaves(const std::string& args) {
  SCOPED_TRACE(args);
  const std::string text = Generate(args);
  const std::string expected = ByteAnswer<PlainLee>(text);
  for (const testing::EngineForm& form : testing::EngineForms()) {
    const ScopedKernels kernels(form.kernels);
    EXPECT_EQ(BitAnswer(text, testing::Verified(form.options)), expected) << form.name;
  }
}

// Corridors that turn up and left as often as down and right, in rows of a
// few groups of four words: every form of the engine (the bit-row passes
// AVX2 where the processor has it, and word by word), its state checked
// after every wave, against the plain waves, over several seeds (fewer
// under valgrind and the sanitizers).
TEST(Families, EnginesAgreeOnWideCorridorsWithThePlainWaves) {
  const char* kinds[] = {"serpentine",         "maze", "spiral", "random",    "vserpentine",
                         "vserpentine-hashes", "comb", "zigzag", "diagonals", "vwalls"};
  const int shapes[][2] = {{41, 257}, {30, 321}, {61, 449}, {24, 511}};
  for (const char* kind : kinds) {
    for (const auto& shape : shapes) {
      for (int seed = 1; seed <= KORDAVIN_CORRIDOR_SEEDS; ++seed) {
        const std::string args = std::string(kind) + " " + std::to_string(shape[0]) + " " + std::to_string(shape[1]) +
                                 " " + std::to_string(seed) + (std::string(kind) == "random" ? " 0.45" : "");
        EveryFormMatchesThePlainWaves(args);
      }
    }
  }
}

// Rows of more than 2048 columns, where the bit rows' passes take the
// dense-group branch as shipped (more than 8 front groups in a word of
// group bits), and of more than 64 groups (16384 columns), where a group's
// neighbour lies in the next word of group bits: every form, its state
// checked after every wave, against the plain waves. Few rows, so that the
// plain waves' slides stay short.
TEST(Families, EnginesAgreeOnRowsOfManyGroupsWithThePlainWaves) {
  const char* grids[] = {
      "random 12 2100 1 0.3",        "random 8 2300 2 0.45", "random 6 4200 3 0.5", "random 4 16700 4 0.4",
      "vserpentine-hashes 5 4200 5", "comb 9 2200 6",        "vwalls 7 2500 7",
  };
  for (const char* args : grids) EveryFormMatchesThePlainWaves(args);
}

// The step choice reads no clock: every run on a grid takes the same steps
// (one of a busy moment cannot send the search down a slower path), from
// the first row alone and from both ends, with every kernel set. The steps
// are held to those recorded here, on another machine, another day, in
// another process: a choice that read a clock, the load or an address
// would not meet them everywhere. A change of the step choice itself changes them too: record
// the new figures that the failure prints, after the benchmark has shown
// that the change is for the better.
TEST(Families, EveryRunTakesTheRecordedSteps) {
  struct Steps {
    const char* family;
    std::int64_t per_cell, bit_rows;            // from the first row alone
    std::int64_t both_per_cell, both_bit_rows;  // from both ends
  };
  // Recorded on 2026-12-18 (Intel Xeon, AVX-512), the zigzag's and the
  // diagonals' on 2026-12-19 (AMD EPYC, AVX2); the same with the portable
  // kernels and in every build.
  const Steps recorded[] = {
      {"open", 0, 1, 0, 1},
      {"random 0.3", 0, 35, 0, 35},
      {"random 0.5", 0, 94, 0, 94},
      {"random 0.55", 59, 69, 59, 69},
      {"hashes 0.3", 51, 14, 51, 14},
      {"serpentine", 4, 293, 4, 293},
      {"maze", 543, 13, 543, 13},
      {"spiral", 296, 3, 0, 1},
      {"vserpentine", 296, 2, 296, 2},
      {"vserpentine-hashes", 296, 2, 296, 2},
      {"comb", 198, 1, 198, 1},
      {"zigzag", 21881, 1, 21881, 1},
      {"diagonals", 16117, 1, 16117, 1},
      {"vwalls", 129, 3, 100, 33},
      {"rooms", 0, 3, 0, 4},
  };
  std::string table;
  bool all_same = true;
  for (const std::string& family : kFamilies) {
    const std::string text = Generate(Args(family, 300, 2));
    WaveCounts took[2];
    for (int both = 0; both < 2; ++both) {
      const LeeOptions options = both ? LeeOptions{.ends = Ends::kBoth, .last_rows = 300} : LeeOptions{};
      // Twice with each kernel set: the kernels change how fast, not what.
      std::vector<KernelSet> sets;
      for (const KernelSet set : RunnableKernelSets()) sets.insert(sets.end(), 2, set);
      for (std::size_t run = 0; run < sets.size(); ++run) {
        const ScopedKernels kernels(sets[run]);
        Grid grid = ReadText(text);
        SearchMemory memory(grid.m, grid.n, options);
        const WaveCounts counts = Lee(grid, memory, options).counts;
        if (run == 0) took[both] = counts;
        EXPECT_TRUE(counts.per_cell == took[both].per_cell && counts.bit_rows == took[both].bit_rows)
            << family << (both ? ", both ends" : "") << ": run " << run << " took " << counts.per_cell
            << " per-cell and " << counts.bit_rows << " bit-row waves, run 0 " << took[both].per_cell << " and "
            << took[both].bit_rows;
      }
    }
    table += "      {\"" + family + "\", " + std::to_string(took[0].per_cell) + ", " +
             std::to_string(took[0].bit_rows) + ", " + std::to_string(took[1].per_cell) + ", " +
             std::to_string(took[1].bit_rows) + "},\n";
    const auto it =
        std::find_if(std::begin(recorded), std::end(recorded), [&](const Steps& r) { return r.family == family; });
    all_same = all_same && it != std::end(recorded) && it->per_cell == took[0].per_cell &&
               it->bit_rows == took[0].bit_rows && it->both_per_cell == took[1].per_cell &&
               it->both_bit_rows == took[1].bit_rows;
  }
  EXPECT_TRUE(all_same) << "the steps differ from those recorded above; they are:\n" << table;
}

TEST(Families, EnginesAgreeAt300WithThePlainWaves) { ExpectEnginesAgree<PlainLee>(300, 3); }

TEST(Families, EnginesAgreeLargeWithThePerCellSearch) { ExpectEnginesAgree<SweptLee>(KORDAVIN_LARGE_SIDE, 1); }

}  // namespace
}  // namespace kordavin::internal
