// helper.h - a second thread that runs one job at a time for the caller.
//
// Contract: Post hands a job over, Join waits until it has run. The job and
// everything it touches belong to the helper from Post until Join returns;
// Post must not be called again before Join. Construction may throw
// std::system_error (no thread to be had). The destructor joins the running
// job and ends the thread.
// Waiting spins a few microseconds first, since the other thread's wave often
// ends that soon, then sleeps on the atomic. Longer spinning gained nothing
// measurable, and where both threads share one processor it burns the time
// the other needs (three times slower with 20000 spins when pinned to one
// processor, a quarter slower with 500).
// Tested by the two-thread engine forms, also under ThreadSanitizer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace kordavin {

class Helper {
 public:
  Helper();
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  ~Helper();

  void Post(std::function<void()> job);
  void Join() const;

 private:
  void Loop();

  std::function<void()> job_;
  bool quit_ = false;
  std::int64_t jobs_ = 0;  // posted so far, by the caller's count
  std::atomic<std::int64_t> posted_{0}, done_{0};
  std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace kordavin
