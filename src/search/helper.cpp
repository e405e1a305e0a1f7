// helper.cpp - see helper.h.
#include "search/helper.h"

#include "simd.h"

namespace kordavin {
namespace {

// Two rising counters pass one job slot between threads: storing posted_ publishes job_ and quit_
// to the worker, and storing done_ publishes the job's effects to the caller.
constexpr int kSpins = 500;

// Waits until `a` holds at least `want`.
void WaitFor(const std::atomic<std::int64_t>& a, std::int64_t want) {
  for (int spins = 0;; ++spins) {
    const std::int64_t now = a.load(std::memory_order_acquire);
    if (now >= want) return;
    if (spins < kSpins) {
      SpinPause();
    } else {
      // Blocks only while `a` still equals `now`, so a store since the load is not missed.
      a.wait(now, std::memory_order_acquire);
    }
  }
}

}  // namespace

Helper::Helper() : thread_([this] { Loop(); }) {}

Helper::~Helper() {
  Join();
  quit_ = true;
  // Only wakes the worker, which tests quit_ before running a job, so this one never runs.
  Post([] {});
  thread_.join();
}

void Helper::Post(std::function<void()> job) {
  job_ = std::move(job);
  posted_.store(++jobs_, std::memory_order_release);
  posted_.notify_one();
}

void Helper::Join() const { WaitFor(done_, jobs_); }

void Helper::Loop() {
  for (std::int64_t k = 1;; ++k) {
    WaitFor(posted_, k);
    if (quit_) return;
    job_();
    done_.store(k, std::memory_order_release);
    done_.notify_one();
  }
}

}  // namespace kordavin
