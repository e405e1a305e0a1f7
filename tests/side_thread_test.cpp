// side_thread_test.cpp - the side thread's hand-over: every posted job runs
// exactly once, on the side or, when the side has not started it, on the
// caller; a job that is not needed may be dropped; the side thread may run
// on every processor the caller may; and when jobs are offered to it
// (Offers, by a table of job sequences on a clock of its own). Run under
// ThreadSanitizer by `make tsan`.
#include <gtest/gtest.h>

#include <time.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "search/side_thread.h"

namespace kordavin::internal {
namespace {

TEST(SideThread, EveryJobRunsExactlyOnceOnEitherThread) {
  constexpr int kJobs = 20000;
  std::vector<int> runs(kJobs, 0);
  int by_side = 0, by_caller = 0;
  {
    SideThread side;
    for (int k = 0; k < kJobs; ++k) {
      side.Post([&runs, k] { ++runs[static_cast<std::size_t>(k)]; });
      // Now and then the caller is busy for a while, so that the side
      // takes the job; otherwise the caller may take it first.
      if (k % 3 == 0) std::this_thread::yield();
      if (side.Finish()) ++by_side;
      else ++by_caller;
      ASSERT_EQ(runs[static_cast<std::size_t>(k)], 1) << "job " << k;
    }
  }
  EXPECT_EQ(by_side + by_caller, kJobs);
}

TEST(SideThread, AJobNotNeededIsDroppedUnlessStarted) {
  SideThread side;
  int ran = 0;
  for (int k = 0; k < 2000; ++k) {
    side.Post([&ran] { ++ran; });
    const bool helper_ran = side.Finish(false);
    EXPECT_EQ(ran, helper_ran ? 1 : 0) << "job " << k;
    ran = 0;
  }
}

TEST(SideThread, EndsWithoutAnyJob) {
  SideThread side;
  EXPECT_FALSE(side.Finish());
}

TEST(SideThread, FinishedJobIsNotRunAgain) {
  SideThread side;
  int ran = 0;
  side.Post([&ran] { ++ran; });
  side.Finish();
  EXPECT_FALSE(side.Finish());
  EXPECT_EQ(ran, 1);
}

#ifdef CLOCK_THREAD_CPUTIME_ID
// The side thread is judged by the caller's processor time, which must
// not pass while the caller does not run (asleep here; throttled by a CPU
// quota, or waiting for a processor, in a search).
TEST(ThreadClock, CountsOnlyTheThreadsOwnTime) {
  const ThreadClock::time_point before_sleep = ThreadClock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const ThreadClock::duration asleep = ThreadClock::now() - before_sleep;
  EXPECT_LT(asleep, std::chrono::milliseconds(10));
  const ThreadClock::time_point before_work = ThreadClock::now();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  while (std::chrono::steady_clock::now() < until) {
  }
  EXPECT_GT(ThreadClock::now() - before_work, std::chrono::milliseconds(1)) << "the clock never moved";
}
#endif

#ifdef __linux__
// The side thread starts away from the caller's processor, and must then
// be given all of the caller's processors back.
TEST(SideThread, RunsOnEveryProcessorTheCallerMay) {
  cpu_set_t caller;
  ASSERT_EQ(sched_getaffinity(0, sizeof caller, &caller), 0);
  SideThread side;
  bool by_side = false;
  cpu_set_t seen;
  CPU_ZERO(&seen);
  for (int k = 0; k < 100000 && !by_side; ++k) {
    side.Post([&seen] { (void)sched_getaffinity(0, sizeof seen, &seen); });
    std::this_thread::sleep_for(std::chrono::microseconds(k < 10 ? 1000 : 10));
    by_side = side.Finish();
  }
  if (!by_side) GTEST_SKIP() << "the side thread never took a job";
  EXPECT_TRUE(CPU_EQUAL(&seen, &caller)) << CPU_COUNT(&seen) << " of the caller's " << CPU_COUNT(&caller);
}
#endif

// Offers on a clock of the test's: a sequence of jobs, each one letter,
// and what Offer says before each. Letters: 'c' caught (the side thread
// woke for it), 'm' missed, 'n' missed before the side thread ever woke;
// each offered job ends 0.5 ms of the caller's time after the one before.
// A job that Offer keeps back is run as kept back whatever its letter.
std::string Offered(const std::string& jobs) {
  Offers offers;
  Offers::Clock::time_point now{};
  std::string offered;
  for (const char job : jobs) {
    if (!offers.Offer()) {
      offered += '-';
      offers.KeptBack();
      continue;
    }
    offered += 'o';
    now += std::chrono::microseconds(500);
    offers.Ran(job == 'c', job != 'n', now);
  }
  return offered;
}

std::string Times(int k, char c) { return std::string(static_cast<std::size_t>(k), c); }

TEST(Offers, KeepsJobsBackFromASideThreadThatMissesThemFor2ms) {
  constexpr int kFirst = Offers::kFirstPause;
  struct Case {
    const char* what;
    std::string jobs, offered;
  };
  const Case cases[] = {
      {"caught jobs are all offered", Times(1000, 'c'), Times(1000, 'o')},
      {"misses before the side thread ever woke are not judged", Times(1000, 'n'), Times(1000, 'o')},
      // The misses end 0.5 ms apart: the fifth 2 ms after the first.
      {"four misses span 1.5 ms: no pause", Times(4, 'm') + "c" + Times(4, 'm') + "c", Times(10, 'o')},
      {"five span 2 ms: a pause", Times(5, 'm') + Times(kFirst + 1, 'c'), Times(5, 'o') + Times(kFirst, '-') + "o"},
      {"a caught job starts the span again", "mmmcmmmmc", Times(9, 'o')},
      {"a second run of misses after a pause doubles it",
       Times(5, 'm') + Times(kFirst, 'c') + Times(5, 'm') + Times(2 * kFirst + 1, 'c'),
       Times(5, 'o') + Times(kFirst, '-') + Times(5, 'o') + Times(2 * kFirst, '-') + "o"},
      {"fewer than kCaught caught jobs between keep the doubling",
       Times(5, 'm') + Times(kFirst, 'c') + Times(Offers::kCaught - 1, 'c') + Times(5, 'm') + Times(2 * kFirst, 'c'),
       Times(5, 'o') + Times(kFirst, '-') + Times(Offers::kCaught - 1 + 5, 'o') + Times(2 * kFirst, '-')},
      {"kCaught caught jobs make the next pause the first again",
       Times(5, 'm') + Times(kFirst, 'c') + Times(Offers::kCaught, 'c') + Times(5, 'm') + Times(kFirst + 1, 'c'),
       Times(5, 'o') + Times(kFirst, '-') + Times(Offers::kCaught + 5, 'o') + Times(kFirst, '-') + "o"},
  };
  for (const Case& c : cases) EXPECT_EQ(Offered(c.jobs), c.offered) << c.what;
}

TEST(Offers, PausesDoubleUpToTheLongest) {
  // Runs of five misses, each after its pause: the pauses' lengths.
  Offers offers;
  Offers::Clock::time_point now{};
  std::vector<int> pauses;
  for (int run = 0; run < 10; ++run) {
    for (int k = 0; k < 5; ++k) {
      ASSERT_TRUE(offers.Offer()) << "run " << run << ", miss " << k;
      now += std::chrono::microseconds(500);
      offers.Ran(false, true, now);
    }
    int kept = 0;
    for (; !offers.Offer(); ++kept) offers.KeptBack();
    pauses.push_back(kept);
  }
  std::vector<int> doubling;
  for (int run = 0, pause = Offers::kFirstPause; run < 10; ++run, pause = std::min(2 * pause, Offers::kLongestPause)) {
    doubling.push_back(pause);
  }
  EXPECT_EQ(pauses, doubling);
  EXPECT_EQ(pauses.back(), Offers::kLongestPause);
}

}  // namespace
}  // namespace kordavin::internal
