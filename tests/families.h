// families.h - the benchmark's instance families, made by bench/gen
// (KORDAVIN_GEN), for the tests that run engines on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kordavin::internal::testing {

// bench/gen's output for `args`; a failing run fails the test.
inline std::string Generate(const std::string& args) {
  const std::string cmd = "'" KORDAVIN_GEN "' " + args;
  std::FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return "";
  std::string out;
  char buf[65536];
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, got);
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

inline const std::vector<std::string> kFamilies = {
    "open",        "random 0.3",         "random 0.5", "random 0.55", "hashes 0.3", "serpentine", "maze", "spiral",
    "vserpentine", "vserpentine-hashes", "comb",       "zigzag",      "diagonals",  "vwalls",     "rooms"};

inline std::string Args(const std::string& family, int size, int seed) {
  const auto space = family.find(' ');
  const std::string kind = family.substr(0, space);
  const std::string p = space == std::string::npos ? "" : family.substr(space);
  return kind + " " + std::to_string(size) + " " + std::to_string(size) + " " + std::to_string(seed) + p;
}

}  // namespace kordavin::internal::testing
