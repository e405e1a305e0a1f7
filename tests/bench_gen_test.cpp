// bench_gen_test.cpp - bench/gen writes the same bytes for the same arguments,
// and each family is solvable or not as designed, by the reference as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lee.h"
#include "read.h"
#include "write.h"

namespace kordavin {
namespace {

std::string Generate(const std::string& args) {
  const std::string cmd = "'" KORDAVIN_GEN "' " + args;
  std::FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return "";
  std::string out;
  char buf[65536];
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, got);
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

std::string Solve(const std::string& text) {
  State s;
  ReadText(s, text);
  const int found = Lee(s);
  return AnswerText(found, s.V);
}

TEST(BenchGen, FamiliesAreDeterministicAndSolvableAsDesigned) {
  struct Family {
    std::string args;
    bool solvable;
  };
  const std::vector<Family> families = {
      {"open 41 37 1", true},     {"serpentine 41 37 1", true}, {"serpentine 40 36 1", true},
      {"maze 41 37 1", true},     {"maze 40 36 2", true},       {"spiral 41 37 1", false},
      {"spiral 40 36 1", false},  {"random 41 37 1 0", true},   {"random 41 37 1 1", false},
      {"hashes 41 37 1 0", true},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.args);
    const std::string text = Generate(f.args);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text, Generate(f.args)) << "not deterministic";
    EXPECT_EQ(Solve(text) != "NO SOLUTION", f.solvable);
  }
  EXPECT_NE(Generate("random 41 37 1 0.3"), Generate("random 41 37 2 0.3")) << "seed ignored";
  // 20 blocked rows: one slide down through the first gap, then along each
  // corridor and down through the next gap: 39 slides, answer 38.
  EXPECT_EQ(Solve(Generate("serpentine 41 37 1")), "38\n");
}

}  // namespace
}  // namespace kordavin
