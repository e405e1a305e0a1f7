// table.cpp - the kernel sets and the choice among them. See table.h.
#include "kernels/table.h"

#include <atomic>
#include <cassert>
#include <iterator>
#include <string_view>

#include "kernels/classify.h"
#include "kernels/row_avx2.h"
#include "kernels/row_avx512.h"
#include "kernels/row_scalar.h"
#include "kernels/simd.h"

namespace kordavin::internal {
namespace {

// The rows of a row kernel template K<kDown, kHasHash, kFromFront, kInFront>
// (K names a template: it cannot take parentheses).
// clang-format off
// NOLINTBEGIN(bugprone-macro-parentheses)
#define KORDAVIN_ROWS(K)                                                                                    \
  {                                                                                                         \
    {                                                                                                       \
      {{K<false, false, false, false>, K<false, false, false, true>},                                       \
       {K<false, false, true, false>, K<false, false, true, true>}},                                        \
      {{K<false, true, false, false>, K<false, true, false, true>},                                         \
       {K<false, true, true, false>, K<false, true, true, true>}},                                          \
    },                                                                                                      \
    {                                                                                                       \
      {{K<true, false, false, false>, K<true, false, false, true>},                                         \
       {K<true, false, true, false>, K<true, false, true, true>}},                                          \
      {{K<true, true, false, false>, K<true, true, false, true>},                                           \
       {K<true, true, true, false>, K<true, true, true, true>}},                                            \
    }                                                                                                       \
  }
// NOLINTEND(bugprone-macro-parentheses)
// clang-format on

// Each set's name, by KernelSet: the one list the table and the lookup by
// name share.
constexpr const char* kSetNames[] = {"portable", "avx2", "avx512"};
constexpr KernelSet kSets[] = {KernelSet::kPortable, KernelSet::kAvx2, KernelSet::kAvx512};

constexpr Kernels kPortableKernels{KernelSet::kPortable, kSetNames[0], WordLengthPortable, ClassifyPortable,
                                   KORDAVIN_ROWS(SweepRow)};

#ifdef KORDAVIN_X86
constexpr Kernels kAvx2Kernels{KernelSet::kAvx2, kSetNames[1], WordLengthSse2, ClassifyAvx2,
                               KORDAVIN_ROWS(SweepRowAvx2)};
// The reader's kernels are AVX2's: reading is bound by memory, not width.
constexpr Kernels kAvx512Kernels{KernelSet::kAvx512, kSetNames[2], WordLengthSse2, ClassifyAvx2,
                                 KORDAVIN_ROWS(SweepRowAvx512)};

// On a processor with GFNI, a vector set's rows of the front going up take
// the left fill by GFNI (kernels/fills.h): the whole search on random 0.5 at
// 10^8 cells 0.97 of its time with AVX2 (docs/design.md). The set keeps its
// name: it differs in one instruction's use, not in what a user would ask
// for. The rows are [with '#'][front in the row before] of the pass up.
struct UpInFrontRows {
  RowKernel row[2][2];
};
constexpr Kernels WithGfniLeftFill(Kernels kernels, const UpInFrontRows& gfni) {
  for (int hash = 0; hash < 2; ++hash) {
    for (int from = 0; from < 2; ++from) kernels.row[0][hash][from][1] = gfni.row[hash][from];
  }
  return kernels;
}
// Those rows of a row kernel template K whose fifth parameter is kGfni.
// clang-format off
// NOLINTBEGIN(bugprone-macro-parentheses)
#define KORDAVIN_GFNI_UP_ROWS(K)                                                              \
  UpInFrontRows {                                                                             \
    {                                                                                         \
      {K<false, false, false, true, true>, K<false, false, true, true, true>},                \
      {K<false, true, false, true, true>, K<false, true, true, true, true>},                  \
    }                                                                                         \
  }
// NOLINTEND(bugprone-macro-parentheses)
// clang-format on
constexpr Kernels kAvx2GfniKernels = WithGfniLeftFill(kAvx2Kernels, KORDAVIN_GFNI_UP_ROWS(SweepRowAvx2));
constexpr Kernels kAvx512GfniKernels = WithGfniLeftFill(kAvx512Kernels, KORDAVIN_GFNI_UP_ROWS(SweepRowAvx512));
#undef KORDAVIN_GFNI_UP_ROWS
#endif

#undef KORDAVIN_ROWS

// AVX-512 where the processor also has GFNI, else AVX2 where it has that.
// GFNI marks the processors whose 512-bit instructions do not lower the
// clock (Intel from Ice Lake, AMD from Zen 4), where Skylake to Cooper
// Lake's do: on those AVX2 stays the best. On an AMD EPYC (Zen 5) the
// AVX-512 row's search took 0.93 of the AVX2 row's time on rooms and
// '#'-rich grids, 0.96 to 1.01 on random ones and the same on the rest
// (docs/design.md).
const Kernels* Best() {
  const Kernels* best = &kPortableKernels;
#ifdef KORDAVIN_X86
  if (HasAvx2()) best = KernelsFor(KernelSet::kAvx2);
  if (HasAvx512() && HasAvx2() && HasGfni()) best = KernelsFor(KernelSet::kAvx512);
#endif
  return best;
}

// Relaxed: a forced set is set before the searches that read it start,
// on the thread that starts them.
std::atomic<const Kernels*>& Active() {
  // Best() runs once, at the first call from any thread, as the language makes the setup of a
  // local static thread-safe. The tables have static storage, so the pointer held here cannot
  // dangle.
  static std::atomic<const Kernels*> active{Best()};
  return active;
}

}  // namespace

const Kernels& ActiveKernels() { return *Active().load(std::memory_order_relaxed); }

const Kernels* KernelsFor(KernelSet set) {
  switch (set) {
    case KernelSet::kPortable:
      return &kPortableKernels;
    case KernelSet::kAvx2:
#ifdef KORDAVIN_X86
      if (HasAvx2()) return HasGfni() ? &kAvx2GfniKernels : &kAvx2Kernels;
#endif
      return nullptr;
    case KernelSet::kAvx512:
#ifdef KORDAVIN_X86
      if (HasAvx512() && HasAvx2()) return HasGfni() ? &kAvx512GfniKernels : &kAvx512Kernels;
#endif
      return nullptr;
  }
  return nullptr;
}

const Kernels* KernelsWithoutGfni(KernelSet set) {
#ifdef KORDAVIN_X86
  if (set == KernelSet::kAvx2 && HasAvx2()) return &kAvx2Kernels;
  if (set == KernelSet::kAvx512 && HasAvx512() && HasAvx2()) return &kAvx512Kernels;
#endif
  return set == KernelSet::kPortable ? &kPortableKernels : nullptr;
}

const KernelSet* KernelSetNamed(const char* name) {
  for (std::size_t k = 0; k < std::size(kSets); ++k) {
    if (std::string_view(name) == kSetNames[k]) return &kSets[k];
  }
  return nullptr;
}

std::string UseKernelsNamed(const std::string& name) {
  const KernelSet* set = KernelSetNamed(name.c_str());
  if (set != nullptr && KernelsFor(*set) != nullptr) {
    UseKernels(*set);
    return "";
  }
  std::string runnable;
  for (const KernelSet s : RunnableKernelSets())
    runnable += (runnable.empty() ? "" : ", ") + std::string(KernelsFor(s)->name);
  return "no kernel set '" + name + "' on this processor (it has " + runnable + ")";
}

KernelSet BestKernelSet() { return Best()->set; }

std::vector<KernelSet> RunnableKernelSets() {
  std::vector<KernelSet> sets;
  for (const KernelSet set : kSets) {
    if (KernelsFor(set) != nullptr) sets.push_back(set);
  }
  return sets;
}

// Switches the whole process, not just the calling thread. The set must be on offer because
// ActiveKernels() dereferences the stored pointer without a null check.
void UseKernels(KernelSet set) {
  const Kernels* kernels = KernelsFor(set);
  assert(kernels != nullptr);
  Active().store(kernels, std::memory_order_relaxed);
}

}  // namespace kordavin::internal
