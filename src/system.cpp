// system.cpp - see system.h.
#include "system.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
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

unsigned QuotaProcessors(std::string_view text) {
  // Two decimal numbers, whitespace around and between.
  std::int64_t numbers[2] = {0, 0};
  std::size_t at = 0;
  auto space = [&text, &at] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
  };
  for (std::int64_t& number : numbers) {
    space();
    const bool negative = at < text.size() && text[at] == '-';
    if (negative) ++at;
    const std::size_t first = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && number < (std::int64_t{1} << 50); ++at) {
      number = 10 * number + (text[at] - '0');
    }
    if (at == first) return 0;  // "max", or not a number
    if (negative) number = -number;
  }
  space();
  if (at != text.size() || numbers[0] <= 0 || numbers[1] <= 0) return 0;
  const std::int64_t processors = (numbers[0] + numbers[1] - 1) / numbers[1];
  return static_cast<unsigned>(std::min<std::int64_t>(processors, std::numeric_limits<unsigned>::max()));
}

#ifdef __linux__
namespace {

// The whole of a small file, or empty.
std::string Slurp(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return file ? text.str() : std::string();
}

// The tighter of two limits in processors, 0 meaning none.
unsigned Tighter(unsigned a, unsigned b) { return a == 0 ? b : b == 0 ? a : std::min(a, b); }

// The least limit of a cgroup at `path` under `root` and of each cgroup
// above it, through `limit(folder)`; 0 for none.
template <class Limit>
unsigned LeastUpTheTree(const std::string& root, std::string path, Limit limit) {
  unsigned least = 0;
  for (;;) {
    least = Tighter(least, limit(root + path));
    if (path.empty() || path == "/") return least;
    path.resize(path.find_last_of('/'));
  }
}

// The processors the process's cgroup quota gives, or 0 for none.
unsigned CgroupQuotaProcessors() {
  std::istringstream lines(Slurp("/proc/self/cgroup"));
  unsigned least = 0;
  auto keep = [&least](unsigned q) { least = Tighter(least, q); };
  for (std::string line; std::getline(lines, line);) {
    // "ID:CONTROLLERS:PATH": v2 has ID 0 and no controllers.
    const std::size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
    if (line.compare(0, a, "0") == 0 && controllers.empty()) {
      keep(LeastUpTheTree("/sys/fs/cgroup", path,
                          [](const std::string& folder) { return QuotaProcessors(Slurp(folder + "/cpu.max")); }));
      continue;
    }
    std::istringstream names(controllers);
    for (std::string name; std::getline(names, name, ',');) {
      if (name != "cpu") continue;
      for (const char* root : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
        keep(LeastUpTheTree(root, path, [](const std::string& folder) {
          return QuotaProcessors(Slurp(folder + "/cpu.cfs_quota_us") + " " + Slurp(folder + "/cpu.cfs_period_us"));
        }));
      }
    }
  }
  return least;
}

}  // namespace
#endif

unsigned ProcessorsToUse() {
  unsigned processors = std::max(UsableProcessors(), 1u);
#ifdef __linux__
  // The quota is read once a process: reading it takes 30 to 50 us (a few
  // small files), which a search of a million cells would feel on every
  // call, and a cgroup's limit is set before its processes start.
  static const unsigned quota = CgroupQuotaProcessors();
  processors = Tighter(processors, quota);
#endif
  return processors;
}

std::int64_t FreeBytes() {
#if defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && size > 0) return static_cast<std::int64_t>(pages) * size;
#endif
  return std::numeric_limits<std::int64_t>::max();
}

}  // namespace kordavin::internal
