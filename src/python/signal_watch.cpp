// signal_watch.cpp - Ctrl-C during a long search. See signal_watch.h.
#include "python/signal_watch.h"

#include <pybind11/pybind11.h>

#include <system_error>

namespace kordavin::python {

namespace py = pybind11;

SignalWatch::SignalWatch() : next_(std::chrono::steady_clock::now() + kTick) {
  try {
    ticker_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!wake_.wait_for(lock, kTick, [this] { return quit_; })) due_.store(true, std::memory_order_relaxed);
    });
  } catch (const std::system_error&) {
    // No thread: Check reads the clock instead.
  }
}

// Setting quit_ under the mutex keeps the notify from falling between the ticker's test of it and
// its wait, so join need not sit out a tick.
SignalWatch::~SignalWatch() {
  if (!ticker_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  ticker_.join();
}

void SignalWatch::Check() {
  if (ticker_.joinable()) {
    if (!due_.load(std::memory_order_relaxed)) return;
    // Cleared before the look, so a tick that comes during it stays due for the next call.
    due_.store(false, std::memory_order_relaxed);
  } else {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    // Counted from now, not from the old deadline: after a slow wave, missed ticks are not made
    // up.
    next_ = now + kTick;
  }
  LookNow();
}

void SignalWatch::LookNow() {
  const py::gil_scoped_acquire locked;
  if (PyErr_CheckSignals() != 0) throw Interrupted{};
}

}  // namespace kordavin::python
