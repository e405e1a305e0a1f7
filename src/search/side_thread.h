// side_thread.h - a second thread that may take one job at a time off the
// caller: the search from the last row runs its waves there.
//
// Contract: Post hands a job over; Finish then makes sure it has run, and
// returns once it has: a job the side thread has not yet started is run by the
// caller itself (or, with run = false, dropped), so the caller never waits
// on a side thread that the system has not scheduled, as on a busy machine or
// under a processor quota; a job the side thread has started is waited for. The
// job and everything it touches belong to whichever thread runs it from
// Post until Finish returns; Post must not be called again before Finish.
// Construction may throw std::system_error (no thread to be had); the
// destructor finishes the last job and ends the thread.
// Whoever claims a job first runs it: one compare-and-swap on the job's
// number decides, so each job runs exactly once.
// Waiting spins a few microseconds first, since the other thread's wave often
// ends that soon, then sleeps on the atomic. Longer spinning gained nothing
// measurable, and where both threads share one processor it burns the time
// the other needs (docs/design.md has the figures).
// Tested by the two-thread engine forms, also under ThreadSanitizer, and
// benchmarked on a busy machine by bench/busy.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace kordavin::internal {

class SideThread {
 public:
  SideThread();
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;
  ~SideThread();

  void Post(std::function<void()> job);
  // Returns once the posted job has run; true when the side thread ran it.
  bool Finish(bool run = true);

 private:
  void Loop();
  // Claims job k for the calling thread: true when no one had.
  bool Claim(std::int64_t k);

  std::function<void()> job_;
  // Read by a side thread that may lag behind the caller's posts, while the
  // destructor sets it: atomic.
  std::atomic<bool> quit_{false};
  std::int64_t jobs_ = 0;  // posted so far, by the caller's count
  // The last job posted, claimed, and run by the side thread.
  std::atomic<std::int64_t> posted_{0}, claimed_{0}, done_{0};
  std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace kordavin::internal
