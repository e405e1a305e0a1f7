// side_thread.cpp - see side_thread.h.
#include "search/side_thread.h"

#include <algorithm>

#include <time.h>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

#include "kernels/simd.h"

namespace kordavin::internal {
namespace {

// The processors a thread may run on (Linux: its affinity mask).
struct Processors {
#ifdef __linux__
  cpu_set_t set;
  bool known = false;
#endif
};

Processors CallersProcessors() {
  Processors p;
#ifdef __linux__
  CPU_ZERO(&p.set);
  p.known = sched_getaffinity(0, sizeof p.set, &p.set) == 0;
#endif
  return p;
}

// Keeps `thread` off the caller's processor, where it has another to go to.
void PlaceAside(std::thread& thread, const Processors& allowed) {
#ifdef __linux__
  const int here = sched_getcpu();
  if (!allowed.known || here < 0 || !CPU_ISSET(here, &allowed.set) || CPU_COUNT(&allowed.set) < 2) return;
  cpu_set_t others = allowed.set;
  CPU_CLR(here, &others);
  (void)pthread_setaffinity_np(thread.native_handle(), sizeof others, &others);
#else
  (void)thread;
  (void)allowed;
#endif
}

// Gives the calling thread every processor of `allowed` again.
void RunAnywhere(const Processors& allowed) {
#ifdef __linux__
  if (allowed.known) (void)sched_setaffinity(0, sizeof allowed.set, &allowed.set);
#else
  (void)allowed;
#endif
}

constexpr int kSpins = 500;

// Waits until `a` holds at least `want`.
void WaitFor(const std::atomic<std::int64_t>& a, std::int64_t want) {
  for (int spins = 0;; ++spins) {
    const std::int64_t now = a.load(std::memory_order_acquire);
    if (now >= want) return;
    if (spins < kSpins) {
      SpinPause();
    } else {
      a.wait(now, std::memory_order_acquire);
    }
  }
}

}  // namespace

ThreadClock::time_point ThreadClock::now() noexcept {
#ifdef CLOCK_THREAD_CPUTIME_ID
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) {
    return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
  }
#endif
  return time_point(std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
}

void Offers::Ran(bool caught, bool started, Clock::time_point ended) {
  if (caught) {
    missing_since_.reset();
    if (++caught_ >= kCaught) pause_ = kFirstPause;
    return;
  }
  caught_ = 0;
  if (!started) return;
  if (!missing_since_) {
    missing_since_ = ended;
    return;
  }
  if (ended - *missing_since_ < kMissedFor) return;
  paused_ = pause_;
  pause_ = std::min(2 * pause_, kLongestPause);
  missing_since_.reset();
}

SideThread::SideThread()
    : thread_([this, allowed = CallersProcessors()] {
        placed_.wait(false, std::memory_order_acquire);
        RunAnywhere(allowed);
        Loop();
      }) {
  PlaceAside(thread_, CallersProcessors());
  placed_.store(true, std::memory_order_release);
  placed_.notify_one();
}

SideThread::~SideThread() {
  Finish(false);
  quit_.store(true, std::memory_order_relaxed);  // published by the release below
  posted_.store(++jobs_, std::memory_order_release);
  posted_.notify_one();
  thread_.join();
}

void SideThread::Post(std::function<void()> job) {
  job_ = std::move(job);
  pending_ = true;
  offered_ = offers_.Offer();
  if (!offered_) return;
  posted_.store(++jobs_, std::memory_order_release);
  posted_.notify_one();
}

bool SideThread::Claim(std::int64_t k) {
  std::int64_t before = k - 1;
  return claimed_.compare_exchange_strong(before, k, std::memory_order_acq_rel);
}

bool SideThread::Finish(bool run) {
  if (!pending_) return false;  // none posted since the last Finish
  pending_ = false;
  if (!offered_) {  // kept back: the side thread never saw it
    if (run) job_();
    offers_.KeptBack();
    return false;
  }
  if (Claim(jobs_)) {  // not started: the caller takes it
    if (run) {
      job_();
      // Judged only when run: a job dropped gave the side thread no time.
      const std::int64_t woke = woke_.load(std::memory_order_relaxed);
      if (woke >= jobs_) {
        offers_.Ran(true, true);
      } else {
        offers_.Ran(false, woke > 0, Offers::Clock::now());
      }
    }
    done_.store(jobs_, std::memory_order_release);
    return false;
  }
  offers_.Ran(true, true);
  WaitFor(done_, jobs_);  // claimed by the side thread, or finished already
  return true;
}

void SideThread::Loop() {
  for (std::int64_t k = 1;; ++k) {
    WaitFor(posted_, k);
    woke_.store(k, std::memory_order_relaxed);
    if (quit_.load(std::memory_order_relaxed)) return;
    // A job the caller has claimed already (the side thread woke late) is
    // passed over; the next one may still be free.
    if (!Claim(k)) continue;
    job_();
    done_.store(k, std::memory_order_release);
    done_.notify_one();
  }
}

}  // namespace kordavin::internal
