// progress.cpp - the progress line. See progress.h.
#include "programs/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace kordavin::internal {

void Progress::Search::Front(std::int32_t count, std::int64_t i, std::int64_t, std::uint64_t) {
  if (count > waves_.load(std::memory_order_relaxed)) waves_.store(count, std::memory_order_relaxed);
  const std::int64_t far = farthest_.load(std::memory_order_relaxed);
  // A negative row means none told yet, so the first front always counts. After that the upward
  // search keeps the smallest row: told 90, 85, then 88, it stays at 85.
  if (far < 0 || (down_ ? i > far : i < far)) farthest_.store(i, std::memory_order_relaxed);
}

Progress::Progress(bool show, std::string name) : show_(show), name_(std::move(name)) {
  if (!show_) return;
  try {
    // If this throws, thread_ stays unjoinable and Stop returns at once.
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error&) {
    // No thread to spare: the run goes on without its progress line.
  }
}

Progress::~Progress() { Stop(); }

FrontSinks Progress::Sinks() {
  if (!show_) return {};
  // Both sinks point into this object, so it must outlive the search that uses them.
  return {&first_, [this](std::int64_t) -> FrontSink* { return &last_; }};
}

std::string Progress::Line() const {
  using namespace std::chrono;
  const double seconds = duration<double>(steady_clock::now() - start_).count();
  std::string line = "kordavin-route: " + name_ + ": " + phase();
  const std::int64_t m = rows_.load(std::memory_order_relaxed);
  // Counts are slides; the waves run are the largest count told.
  if (first_.waves() > 0) {
    line += ", " + std::to_string(first_.waves()) + " waves from the first row down to row " +
            std::to_string(first_.farthest()) + " of " + std::to_string(m);
  }
  if (last_.waves() > 0) {
    line += ", " + std::to_string(last_.waves()) + " from the last row up to row " + std::to_string(last_.farthest());
  }
  char time[32];
  std::snprintf(time, sizeof time, ", %.1f s", seconds);
  return line + time;
}

void Progress::Loop() {
  std::unique_lock lock(mutex_);
  // True means Stop came within the first second: nothing was drawn and shown_ stays false, so
  // Stop erases nothing.
  if (wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) return;
  do {
    std::string line = Line();
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) {
      // On 80 columns the line keeps 79 bytes. The test for more than 1 column also keeps a
      // reported width of 0 from wrapping round in the subtraction.
      line.resize(std::min<std::size_t>(line.size(), size.ws_col - 1u));
    }
    // The erase after the text clears what a longer previous line left behind.
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
    shown_ = true;
  } while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; }));
}

void Progress::Stop() {
  // A second call, such as the destructor's after an explicit Stop, ends here because join leaves
  // the thread unjoinable.
  if (!thread_.joinable()) return;
  {
    // Under the lock, stop_ cannot change between Loop's test of it and its going to sleep, which
    // would lose the wake-up.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Joining first means no redraw can follow the erase, and shown_ can be read without the lock.
  thread_.join();
  if (shown_) {
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
  }
}

}  // namespace kordavin::internal
