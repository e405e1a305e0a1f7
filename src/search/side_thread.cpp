// side_thread.cpp - see side_thread.h.
#include "search/side_thread.h"

#include "kernels/simd.h"

namespace kordavin::internal {
namespace {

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

SideThread::SideThread() : thread_([this] { Loop(); }) {}

SideThread::~SideThread() {
  Finish(false);
  quit_.store(true, std::memory_order_relaxed);  // published by the release below
  posted_.store(++jobs_, std::memory_order_release);
  posted_.notify_one();
  thread_.join();
}

void SideThread::Post(std::function<void()> job) {
  job_ = std::move(job);
  posted_.store(++jobs_, std::memory_order_release);
  posted_.notify_one();
}

bool SideThread::Claim(std::int64_t k) {
  std::int64_t before = k - 1;
  return claimed_.compare_exchange_strong(before, k, std::memory_order_acq_rel);
}

bool SideThread::Finish(bool run) {
  if (jobs_ == 0) return false;
  if (Claim(jobs_)) {  // not started: the caller takes it
    if (run) job_();
    done_.store(jobs_, std::memory_order_release);
    return false;
  }
  WaitFor(done_, jobs_);  // claimed by the side thread, or finished already
  return true;
}

void SideThread::Loop() {
  for (std::int64_t k = 1;; ++k) {
    WaitFor(posted_, k);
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
