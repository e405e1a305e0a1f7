// system_test.cpp - the processors a cgroup CPU limit gives, from the texts
// the kernel writes for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "system.h"

namespace kordavin::internal {
namespace {

TEST(System, QuotaProcessorsReadsTheLimitsTexts) {
  struct Case {
    std::string text;
    unsigned processors;
  };
  const std::vector<Case> cases = {
      {"max 100000\n", 0},     // v2, no limit
      {"100000 100000\n", 1},  // v2, one processor's time
      {"150000 100000\n", 2},  // a part of one more counts as one
      {"50000 100000", 1},     // less than one: still one
      {"1400000 100000\n", 14},
      {"-1\n 100000\n", 0},      // v1's quota and period, no limit
      {"200000\n 100000\n", 2},  // v1 with a limit
      {"", 0},                   // no such file
      {"100000", 0},             // one number
      {"100000 0\n", 0},         // no period
      {"100000 100000 7", 0},    // more than two
      {"12x 100000", 0},         // not a number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuotaProcessors(c.text), c.processors) << "'" << c.text << "'";
  }
  EXPECT_GE(ProcessorsToUse(), 1u);
  EXPECT_LE(ProcessorsToUse(), std::max(UsableProcessors(), 1u));
}

}  // namespace
}  // namespace kordavin::internal
