// side_thread_test.cpp - the side thread's hand-over: every posted job runs
// exactly once, on the side or, when the side has not started it, on the
// caller; a job that is not needed may be dropped. Run under ThreadSanitizer
// by `make tsan`.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace kordavin::internal
