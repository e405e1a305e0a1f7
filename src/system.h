// system.h - what the program asks of the operating system beyond files:
// huge pages for the bit planes, the processors it may use, the memory free.
//
// Each answer is only a hint to the search and changes no result: where a
// system has no such call, the hint does nothing or the answer is the
// library's (processors) or unlimited (free memory). Tested through the
// engine tests and end to end (a run under `taskset`, a memory limit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kordavin::internal {

// Asks the kernel to back the whole 2 MiB pages inside [p, p + bytes) with
// huge pages: a plane of bit rows is filled end to end once, and mapping it
// 4 KiB at a time costs more than the reading itself; slides walked through
// it cell by cell then also miss the TLB far less. Untouched pages stay free
// either way, and every word stays as it was.
void AdviseHugePages(void* p, std::size_t bytes);
// Gives the whole pages within [p, p + bytes) back to the system; they read
// as zero afterwards. Only for memory whose contents are no longer needed
// (and that is freed later as usual); elsewhere than Linux it does nothing.
void ReleasePages(void* p, std::size_t bytes);

// Processors this process may run on: the affinity mask where Linux has one
// (taskset, container pinning), else what the library reports.
unsigned UsableProcessors();

// Processors this process can keep busy at once: the usable ones, and no
// more than its cgroup's CPU quota (of its own cgroup or one above it, v2
// or v1, as it was at the first call) gives in full, rounded up; at least
// 1. For work shared out to threads: over a quota, the threads only wait
// for their turns.
unsigned ProcessorsToUse();
// The processors that a cgroup CPU limit gives in full, rounded up, from
// its quota and period (the two numbers of a cgroup v2 cpu.max, or v1's
// cpu.cfs_quota_us and cpu.cfs_period_us); 0 where the text sets no limit
// ("max", a negative quota) or is not two such numbers.
unsigned QuotaProcessors(std::string_view quota_and_period);

// Memory not in use at all now, in bytes, where the system says (Linux);
// else the largest int64.
std::int64_t FreeBytes();

}  // namespace kordavin::internal
