// signal_watch.h - Ctrl-C during a long search without the GIL: a ticker
// thread marks a check due every kTick, and the search's BetweenWaves hook,
// on the calling thread, then takes the GIL and lets Python run its signal
// handlers.
//
// Contract: made and destroyed with the GIL held, on the thread that runs
// the search. Check() (the hook; the GIL not held) throws Interrupted when a
// handler raised (KeyboardInterrupt for SIGINT), the exception then pending
// in this thread's Python state: the caller, once it holds the GIL again,
// raises it with py::error_already_set. Python runs handlers on the main
// thread only, so on any other a check finds nothing, as in Python itself.
// Cost: a relaxed load a wave; a GIL round trip every kTick at most; a
// thread for the watch's life (its start is why only long searches take a
// watch). Without a thread to be had, Check reads the clock each wave.
// Tested by tests/python/test_kordavin.py (a process that sends itself
// SIGINT during a solve, a route, slide_counts and solve_many).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <kordavin/kordavin.h>

namespace kordavin::python {

// A Python exception is pending in this thread's state.
struct Interrupted {};

class SignalWatch {
 public:
  static constexpr std::chrono::milliseconds kTick{20};

  SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  ~SignalWatch();

  void Check();
  kordavin::BetweenWaves Hook() {
    return [this] { Check(); };
  }

  // One look at the signals: takes the GIL (not held) and throws
  // Interrupted when a handler raised.
  static void LookNow();

 private:
  std::atomic<bool> due_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  std::chrono::steady_clock::time_point next_;  // without a ticker
  std::thread ticker_;
};

}  // namespace kordavin::python
