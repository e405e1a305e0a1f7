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
// Which thread runs a job never changes what the job does.
// Construction may throw std::system_error (no thread to be had); the
// destructor finishes the last job and ends the thread.
// Whoever claims a job first runs it: one compare-and-swap on the job's
// number decides, so each job runs exactly once.
// Waiting spins a few microseconds first, since the other thread's wave often
// ends that soon, then sleeps on the atomic. Longer spinning gained nothing
// measurable, and where both threads share one processor it burns the time
// the other needs (docs/design.md has the figures).
// A side thread that the system does not run is offered no jobs for a
// while (Offers): Post keeps them for Finish, which runs them on the caller
// as it would a late job, without waking the side thread. It is judged by
// the caller's own processor time, never by the search: jobs it has not
// woken for by the time the caller has run them itself, one after another
// while the caller ran for 2 ms (an idle processor wakes in well under
// that; on a machine whose processors are all busy a woken thread waits
// for several ms). There every offer cost the caller its processor for a
// while (the process was preempted 1000 to 1200 times, against 40 on one
// thread), and the search on two threads took 1.26 to 1.40 times as long
// as on one (bench/busy.md). Under a CPU quota both threads stop while the
// process is throttled: by the wall clock the side thread missed its jobs
// then, and kept back it cost a search under a quota of 1.5 processors 11
// to 17% more time; the caller's processor time does not pass while it is
// throttled.
// The side thread starts on a processor other than the caller's, then may
// run on any the caller may: Linux started it on the caller's, where it
// ran only when the caller let go of it, for the first 2 to 4 ms of every
// search.
// Tested by the two-thread engine forms, also under ThreadSanitizer, by
// tests/side_thread_test.cpp (Offers by a table of job sequences, the
// clock against a sleep), and benchmarked on a busy machine by bench/busy.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

namespace kordavin::internal {

// The calling thread's processor time (where the system has no such
// clock, the steady clock's time).
struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ThreadClock>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept;
};

// Whether the next job is offered to the side thread. Once the side thread
// has woken for a first job (a thread's start, which may wait for a
// processor, is not judged), jobs that it missed (it had not woken for
// them when the caller had run them) one after another for kMissedFor of
// the caller's processor time, from the end of the first, keep back the
// next kFirstPause jobs; each such run of misses after that doubles the
// pause, up to kLongestPause, until kCaught jobs in a row find the side
// thread awake, which makes the next pause the first length again. So a
// side thread that the system does not run costs a run of misses every
// few thousand jobs, and one that runs again is offered jobs again within
// kLongestPause of them.
class Offers {
 public:
  using Clock = ThreadClock;
  static constexpr Clock::duration kMissedFor = std::chrono::milliseconds(2);
  static constexpr int kFirstPause = 1024, kLongestPause = 16384, kCaught = 8;

  bool Offer() const { return paused_ == 0; }
  // A job that was not offered has run.
  void KeptBack() { --paused_; }
  // An offered job has run: whether the side thread had woken for it (or
  // ran it), whether it had woken for any job yet, and, for a job it
  // missed, the caller's clock when the job had run.
  void Ran(bool caught, bool started, Clock::time_point ended = {});

 private:
  std::optional<Clock::time_point> missing_since_;  // the first miss's end
  int caught_ = 0;                                  // jobs caught in a row
  int paused_ = 0;                                  // jobs still to keep back
  int pause_ = kFirstPause;                         // the next pause's length
};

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
  Offers offers_;
  bool pending_ = false;  // job_ posted and not yet finished
  bool offered_ = false;  // whether job_ was offered to the side thread
  // Read by a side thread that may lag behind the caller's posts, while the
  // destructor sets it: atomic.
  std::atomic<bool> quit_{false};
  std::int64_t jobs_ = 0;  // posted so far, by the caller's count
  // The last job posted, claimed, run by the side thread, and that the side
  // thread woke for.
  std::atomic<std::int64_t> posted_{0}, claimed_{0}, done_{0}, woke_{0};
  // Set once the constructor has placed the side thread, which waits for it.
  std::atomic<bool> placed_{false};
  std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace kordavin::internal
