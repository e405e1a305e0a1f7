// batch.cpp - solve_many. See batch.h.
#include "python/batch.h"

#include <kordavin/kordavin.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "python/grid_source.h"
#include "python/signal_watch.h"

namespace kordavin::python {
namespace {

namespace py = pybind11;

// A chunk closes at this many grids or cells, whichever comes first: some
// 250 us of work on small grids, one grid on a large one.
constexpr std::size_t kChunkGrids = 64;
constexpr std::int64_t kChunkCells = std::int64_t{1} << 18;
// Cells in all below which the batch is solved on the calling thread: less
// work than starting a thread.
constexpr std::int64_t kPoolFrom = std::int64_t{1} << 16;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

struct Chunk {
  std::size_t first = 0;  // the batch's index of its first grid
  std::int64_t cells = 0;
  std::vector<GridSource> sources;
  std::vector<std::optional<std::int64_t>> answers;
  std::size_t failed = kNone;  // the chunk's first grid in error, and why
  std::string failure;
};

// Workers that take chunks off a queue and put them, solved, on another.
class Pool {
 public:
  explicit Pool(int threads) : threads_(threads) {}
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() {
    stop_.store(true);  // nothing is wanted any more
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // Queues a chunk, with a worker more while there are fewer workers than
  // chunks in flight (a batch of two chunks starts no more than two).
  void Post(std::unique_ptr<Chunk> chunk) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ready_.push_back(std::move(chunk));
      ++in_flight_;
    }
    if (workers_.size() < static_cast<std::size_t>(threads_) && workers_.size() < in_flight_) StartOne();
    work_.notify_one();
  }

  std::size_t in_flight() const { return in_flight_; }

  // A solved chunk, or null when none is (then, with `wait`, after waiting
  // for one with the GIL let go, looking at the signals every tick; throws
  // Interrupted, the workers stopped, on a signal's exception).
  std::unique_ptr<Chunk> Take(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished_.empty() && wait && in_flight_ > 0) {
      lock.unlock();
      {
        const py::gil_scoped_release unlocked;
        lock.lock();
        while (finished_.empty()) {
          if (done_.wait_for(lock, SignalWatch::kTick, [this] { return !finished_.empty(); })) break;
          lock.unlock();
          try {
            SignalWatch::LookNow();
          } catch (const Interrupted&) {
            Stop();
            WaitIdle();
            throw;
          }
          lock.lock();
        }
        lock.unlock();
      }
      lock.lock();
    }
    if (finished_.empty()) return nullptr;
    std::unique_ptr<Chunk> chunk = std::move(finished_.front());
    finished_.pop_front();
    --in_flight_;
    return chunk;
  }

  // The workers skip what is left and end their searches between waves.
  void Stop() { stop_.store(true); }
  // Grids after this index are not wanted: one before it is in error.
  void FailedAt(std::size_t k) {
    std::size_t seen = failed_at_.load();
    while (k < seen && !failed_at_.compare_exchange_weak(seen, k)) {
    }
  }

  // The chunk's grids, each on this thread, up to the first in error (or a
  // later grid's that an earlier one has): the workers', and the calling
  // thread's for a batch too small for them.
  void Solve(Chunk& chunk, const kordavin::BetweenWaves& stopped = {}) {
    chunk.answers.resize(chunk.sources.size());
    for (std::size_t k = 0; k < chunk.sources.size(); ++k) {
      if (stop_.load(std::memory_order_relaxed) || chunk.first + k > failed_at_.load(std::memory_order_relaxed)) {
        return;
      }
      try {
        chunk.answers[k] = kordavin::Solve(chunk.sources[k].Pack(), {.one_thread = true}, stopped);
        chunk.sources[k].Drop();  // freed on the thread that made it
      } catch (const Interrupted&) {
        return;
      } catch (const std::exception& e) {  // kordavin::Error, std::bad_alloc
        chunk.failed = chunk.first + k;
        chunk.failure = dynamic_cast<const kordavin::Error*>(&e) != nullptr ? e.what() : "out of memory";
        FailedAt(chunk.failed);
        return;
      }
    }
  }

  // Waits until every chunk in flight is solved or skipped (the caller lets
  // the GIL go).
  void WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return finished_.size() == in_flight_; });
  }

 private:
  void StartOne() {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Fewer workers; with none at all, the batch cannot be solved.
      if (workers_.empty()) throw kordavin::Error("no thread to be had for the batch");
    }
  }

  void Work() {
    const kordavin::BetweenWaves stopped = [this] {
      if (stop_.load(std::memory_order_relaxed)) throw Interrupted{};
    };
    for (;;) {
      std::unique_ptr<Chunk> chunk;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [this] { return quit_ || !ready_.empty(); });
        if (ready_.empty()) return;
        chunk = std::move(ready_.front());
        ready_.pop_front();
      }
      Solve(*chunk, stopped);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_.push_back(std::move(chunk));
      }
      done_.notify_all();
    }
  }

  const int threads_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<std::unique_ptr<Chunk>> ready_, finished_;
  std::size_t in_flight_ = 0;  // posted, not yet taken back
  bool quit_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> failed_at_{kNone};
  std::vector<std::thread> workers_;  // last: started once the rest is set up
};

// The first error of the batch, by the grid's index: what the library
// says (kordavin.Error), an object that is no grid (TypeError), or whatever
// Python raised while reading one.
struct Failure {
  enum class Kind { kError, kType, kPython };
  std::size_t at = kNone;
  Kind kind = Kind::kError;
  std::string message;
  std::optional<py::error_already_set> python;

  void Note(std::size_t k, Kind why, std::string what) {
    if (k >= at) return;
    at = k;
    kind = why;
    message = std::move(what);
  }
  [[noreturn]] void Raise() {
    const std::string where = "grid " + std::to_string(at) + ": ";
    switch (kind) {
      case Kind::kType:
        throw py::type_error(where + message);
      case Kind::kPython:
        py::raise_from(*python, python->type().ptr(), (where + std::string(py::str(python->value()))).c_str());
        throw py::error_already_set();
      case Kind::kError:
        break;
    }
    throw kordavin::Error(where + message);
  }
};

// Stops the workers and waits for them, the GIL let go.
void StopAndWait(Pool& pool) {
  pool.Stop();
  const py::gil_scoped_release unlocked;
  pool.WaitIdle();
}

py::list Answers(Pool& pool, py::handle grids, int threads) {
  std::vector<std::optional<std::int64_t>> answers;
  Failure failure;
  // Takes back a solved chunk: its answers kept, its objects let go here,
  // with the GIL.
  auto keep = [&](std::unique_ptr<Chunk> chunk) {
    answers.resize(std::max(answers.size(), chunk->first + chunk->answers.size()));
    std::copy(chunk->answers.begin(), chunk->answers.end(),
              answers.begin() + static_cast<std::ptrdiff_t>(chunk->first));
    if (chunk->failed != kNone) failure.Note(chunk->failed, Failure::Kind::kError, chunk->failure);
  };
  auto chunk = std::make_unique<Chunk>();
  std::size_t count = 0;
  bool posted = false;
  // A grid that cannot be read ends the reading; it is raised once the
  // chunks before it are solved, unless one of them has an error first.
  for (const py::handle grid : py::iter(grids)) {
    try {
      chunk->sources.push_back(GridSource::Of(grid, GridSource::Hold::kCopies));
    } catch (const py::type_error& e) {
      failure.Note(count, Failure::Kind::kType, e.what());
    } catch (py::error_already_set& e) {
      failure.Note(count, Failure::Kind::kPython, "");
      failure.python.emplace(std::move(e));
    }
    if (failure.at != kNone) {
      pool.FailedAt(failure.at);
      break;
    }
    chunk->cells += chunk->sources.back().cells();
    ++count;
    if (chunk->sources.size() < kChunkGrids && chunk->cells < kChunkCells) continue;
    chunk->first = count - chunk->sources.size();
    pool.Post(std::move(chunk));
    posted = true;
    chunk = std::make_unique<Chunk>();
    if (PyErr_CheckSignals() != 0) {
      StopAndWait(pool);
      throw py::error_already_set();
    }
    // A few chunks in flight a worker at most: the reading runs that far
    // ahead of the workers.
    if (pool.in_flight() > 2 * static_cast<std::size_t>(threads) + 1) keep(pool.Take(true));
    while (std::unique_ptr<Chunk> solved = pool.Take(false)) keep(std::move(solved));
  }
  if (!chunk->sources.empty()) {
    chunk->first = count - chunk->sources.size();
    if (!posted && chunk->cells < kPoolFrom) {  // small enough for the calling thread
      pool.Solve(*chunk);
      keep(std::move(chunk));
    } else {
      pool.Post(std::move(chunk));
    }
  }
  while (pool.in_flight() > 0) keep(pool.Take(true));
  if (failure.at != kNone) failure.Raise();
  py::list out(answers.size());
  for (std::size_t k = 0; k < answers.size(); ++k) {
    out[k] = answers[k] ? py::object(py::int_(*answers[k])) : py::none();
  }
  return out;
}

}  // namespace

py::list SolveMany(py::handle grids, int threads) {
  if (threads < 1) throw py::value_error("threads is at least 1, not " + std::to_string(threads));
  Pool pool(threads);  // ends before what the batch read is let go
  try {
    return Answers(pool, grids, threads);
  } catch (const Interrupted&) {
    throw py::error_already_set();  // the signal's exception, pending
  }
}

}  // namespace kordavin::python
