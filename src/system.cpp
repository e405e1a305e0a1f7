// system.cpp - see system.h.
#include "system.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <thread>

#ifdef __linux__
#include <sched.h>     // sched_getaffinity
#include <sys/mman.h>  // madvise
#include <unistd.h>    // sysconf
#endif

namespace kordavin::internal {

#ifdef __linux__
namespace {

// madvise(advice) on the whole pages of `page` bytes (a power of two) that
// lie inside [p, p + bytes), so that no other allocation's memory is.
void AdviseWithin(void* p, std::size_t bytes, std::uintptr_t page, int advice) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const auto begin = (at + page - 1) & ~(page - 1);
  const auto end = (at + bytes) & ~(page - 1);
  if (end > begin) (void)madvise(static_cast<std::byte*>(p) + (begin - at), end - begin, advice);
}

}  // namespace
#endif

void AdviseHugePages(void* p, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // A refusal (or no huge pages at all) leaves the small pages.
  AdviseWithin(p, bytes, std::uintptr_t{1} << 21, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

void ReleasePages(void* p, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_DONTNEED)
  AdviseWithin(p, bytes, static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)), MADV_DONTNEED);
#else
  (void)p;
  (void)bytes;
#endif
}

unsigned UsableProcessors() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

std::int64_t FreeBytes() {
#if defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && size > 0) return static_cast<std::int64_t>(pages) * size;
#endif
  return std::numeric_limits<std::int64_t>::max();
}

}  // namespace kordavin::internal
