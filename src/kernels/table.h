// table.h - the kernel table: the one place that decides which processor-
// specific code runs. Every caller of a kernel (the reader's byte scan and
// classification, the bit-row step's rows) goes through the table that
// ActiveKernels() returns.
//
// Contract: ActiveKernels() is, unless forced, the best set of kernels this
// processor can run, decided at its first call and the same for the whole
// process: kAvx512 (AVX-512 F, BW, DQ and VL) where the processor also has
// GFNI, else kAvx2 where it has AVX2 (x86-64 only), else kPortable. Every
// set gives exactly the results of kPortable; they differ only in speed.
// UseKernels forces a set that KernelsFor offers: the one way for the
// tests and the benchmark to run another; it must not be called while a
// read or search runs (each takes its table once, as it starts). The build
// stays portable (baseline x86-64): kernels built for a newer processor
// carry __attribute__((target(...))) and are reached only through a table
// that the processor can run. A new instruction set plugs in here as one
// more entry.
// Tested: each kernel against its portable twin (tests/kernels_test.cpp);
// the engine forms run whole searches with each set (tests/engine_forms.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kordavin::internal {

struct ByteMasks;
struct RowSweep;
struct NextWave;
struct RowGain;

enum class KernelSet { kPortable, kAvx2, kAvx512 };

// One row of a bit-row pass (kernels/row.h).
using RowKernel = RowGain (*)(const RowSweep&, NextWave&);

struct Kernels {
  KernelSet set;
  const char* name;  // "portable", "avx2", "avx512"
  // The length of the run of non-whitespace bytes at the start of p[0, len)
  // (kernels/classify.h).
  std::size_t (*word_length)(const char* p, std::size_t len);
  // Which of 64 input bytes are '1' and which '#' (kernels/classify.h).
  ByteMasks (*classify)(const char* p);
  // A row of a pass, by [down][with '#'][front in the row before][front
  // in this row]: the entries [..][..][0][0] carry slides on only, which
  // search/bit_step.cpp takes inline in the portable form where their words
  // are few.
  RowKernel row[2][2][2][2];
};

const Kernels& ActiveKernels();
// The set `set`, or null where this processor cannot run it. kAvx2 and
// kAvx512 on a processor with GFNI fill along the row going up by GFNI
// (kernels/fills.h).
const Kernels* KernelsFor(KernelSet set);
// The set as a processor without GFNI has it, for its tests on any
// processor that runs the set; null where this one cannot.
const Kernels* KernelsWithoutGfni(KernelSet set);
// Every set this processor can run, kPortable first.
std::vector<KernelSet> RunnableKernelSets();
// The set ActiveKernels() starts with: the best this processor has.
KernelSet BestKernelSet();
// The set named `name` ("portable", "avx2", "avx512"), or null for a name
// of no set.
const KernelSet* KernelSetNamed(const char* name);
// Forces the set named `name`: "" when done, else the one line that says
// why not ("no kernel set 'NAME' on this processor (it has portable,
// avx2)"), for the library's Error and the benchmark's message alike.
std::string UseKernelsNamed(const std::string& name);
// Forces `set`, which KernelsFor must offer.
void UseKernels(KernelSet set);

// Forces a set for the life of this object, then goes back to the one before.
class ScopedKernels {
 public:
  explicit ScopedKernels(KernelSet set) : before_(ActiveKernels().set) { UseKernels(set); }
  ScopedKernels(const ScopedKernels&) = delete;
  ScopedKernels& operator=(const ScopedKernels&) = delete;
  ~ScopedKernels() { UseKernels(before_); }

 private:
  KernelSet before_;
};

}  // namespace kordavin::internal
