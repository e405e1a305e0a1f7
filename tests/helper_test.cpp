// helper_test.cpp - the helper thread's hand-over: every posted job runs
// exactly once, on the helper or, when the helper has not started it, on the
// caller; a job that is not needed may be dropped. Run under ThreadSanitizer
// by `make tsan`.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "search/helper.h"

namespace kordavin {
namespace {

TEST(Helper, EveryJobRunsExactlyOnceOnEitherThread) {
  constexpr int kJobs = 20000;
  std::vector<int> runs(kJobs, 0);
  int by_helper = 0, by_caller = 0;
  {
    Helper helper;
    for (int k = 0; k < kJobs; ++k) {
      helper.Post([&runs, k] { ++runs[static_cast<std::size_t>(k)]; });
      // Now and then the caller is busy for a while, so that the helper
      // takes the job; otherwise the caller may take it first.
      if (k % 3 == 0) std::this_thread::yield();
      if (helper.Finish()) ++by_helper; else ++by_caller;
      ASSERT_EQ(runs[static_cast<std::size_t>(k)], 1) << "job " << k;
    }
  }
  EXPECT_EQ(by_helper + by_caller, kJobs);
}

TEST(Helper, AJobNotNeededIsDroppedUnlessStarted) {
  Helper helper;
  int ran = 0;
  for (int k = 0; k < 2000; ++k) {
    helper.Post([&ran] { ++ran; });
    const bool helper_ran = helper.Finish(false);
    EXPECT_EQ(ran, helper_ran ? 1 : 0) << "job " << k;
    ran = 0;
  }
}

TEST(Helper, EndsWithoutAnyJob) {
  Helper helper;
  EXPECT_FALSE(helper.Finish());
}

}  // namespace
}  // namespace kordavin
