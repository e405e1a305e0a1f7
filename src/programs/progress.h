// progress.h - the one line of progress that kordavin-route shows on a
// terminal: what it is doing (reading, checking, searching, drawing,
// writing), the waves each search has run and the farthest row each has
// reached, and the time since it started.
//
// Contract: nothing is shown unless `show` (the caller's test that stderr
// is a terminal and --quiet was not given), and nothing before a second
// has passed. From then on a thread rewrites the line in place five times
// a second, cut to the terminal's width so that it never wraps; Stop (and
// the destructor) ends the thread and erases the line, so that whatever
// the program prints next starts on a clean line. The sinks may be told
// fronts from any thread; what they keep is read with relaxed
// atomics, good enough for a display.
// Tested end to end under a pseudo-terminal (tests/route_e2e_test.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "search/engine.h"

namespace kordavin::internal {

class Progress {
 public:
  Progress(bool show, std::string name);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();

  // What the program does now: a static string.
  void Phase(const char* what) { phase_.store(what, std::memory_order_relaxed); }
  void Rows(std::int64_t m) { rows_.store(m, std::memory_order_relaxed); }
  const char* phase() const { return phase_.load(std::memory_order_relaxed); }
  // Sinks for Lee and FindRoute; none when nothing is shown, so that the
  // search then runs exactly as without them.
  FrontSinks Sinks();
  void Stop();

 private:
  // One search's waves and farthest row from its start row.
  class Search final : public FrontSink {
   public:
    explicit Search(bool down) : down_(down) {}
    void Front(std::int32_t count, std::int64_t i, std::int64_t w, std::uint64_t bits) override;
    std::int32_t waves() const { return waves_.load(std::memory_order_relaxed); }
    std::int64_t farthest() const { return farthest_.load(std::memory_order_relaxed); }

   private:
    const bool down_;
    std::atomic<std::int32_t> waves_{-1};
    std::atomic<std::int64_t> farthest_{-1};
  };

  std::string Line() const;
  void Loop();

  const bool show_;
  const std::string name_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::atomic<const char*> phase_{"starting"};
  std::atomic<std::int64_t> rows_{0};
  Search first_{true}, last_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false, shown_ = false;
  std::thread thread_;
};

}  // namespace kordavin::internal
