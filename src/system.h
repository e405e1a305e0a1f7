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

// Memory not in use at all now, in bytes, where the system says (Linux);
// else the largest int64.
std::int64_t FreeBytes();

}  // namespace kordavin::internal
