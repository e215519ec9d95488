// SPDX-License-Identifier: MIT
// The tier query against an account of the processor from outside the
// program, and the process-wide switch between tiers.
//
// The expected best tier comes from KXPI_EXPECT_TIER where the test's
// configuration sets it (an emulated CPU: the kernel's /proc/cpuinfo then
// describes the host, not the CPU the program sees), else from the flags of
// /proc/cpuinfo, against the flags each tier of the build needs
// (KXPI_TIER_CPUINFO, from the list of cmake/tiers.cmake).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fft/cpu_tier.h"

namespace {

TEST(CpuTier, BestTierIsWhatTheProcessorOffers) {
  if (const char* want = std::getenv("KXPI_EXPECT_TIER")) {
    EXPECT_STREQ(cpu_tier_name(cpu_tier_best()), want);
    return;
  }
  std::ifstream in("/proc/cpuinfo");
  if (!in) GTEST_SKIP() << "no /proc/cpuinfo to compare with, and no KXPI_EXPECT_TIER";
  std::string line, flags;
  while (std::getline(in, line))
    if (line.rfind("flags", 0) == 0) {
      flags = line.substr(line.find(':') + 1) + " ";
      break;
    }
  if (flags.empty()) GTEST_SKIP() << "/proc/cpuinfo lists no flags";
  // The best tier of the build whose flags the CPU all has: "t:f f,t:f ...".
  std::string want = "portable";
  std::istringstream tiers(KXPI_TIER_CPUINFO);
  std::string entry;
  while (std::getline(tiers, entry, ',')) {
    const size_t colon = entry.find(':');
    std::istringstream needs(entry.substr(colon + 1));
    bool all = true;
    for (std::string f; needs >> f;) all = all && flags.find(" " + f + " ") != std::string::npos;
    if (all) want = entry.substr(0, colon);
  }
  EXPECT_STREQ(cpu_tier_name(cpu_tier_best()), want.c_str()) << "flags:" << flags;
}

TEST(CpuTier, ForcingSwitchesEveryCallerAndRestores) {
  const CpuTier best = cpu_tier_best();
  EXPECT_EQ(cpu_tier(), best);
  EXPECT_TRUE(cpu_tier_runs(CPU_TIER_PORTABLE));
  EXPECT_TRUE(cpu_tier_runs(best));
  for (int i = 0; i < CPU_TIER_COUNT; ++i) {
    const CpuTier tier = static_cast<CpuTier>(i);
    SCOPED_TRACE(cpu_tier_name(tier));
    if (cpu_tier_runs(tier)) {
      EXPECT_TRUE(cpu_tier_built(tier));
      EXPECT_LE(tier, best) << "the best tier is the highest that runs";
      EXPECT_TRUE(cpu_tier_force(tier));
      EXPECT_EQ(cpu_tier(), tier);
      EXPECT_EQ(cpu_tier_value.load(), tier) << "the one cached answer every dispatch site reads";
    } else {
      ASSERT_TRUE(cpu_tier_force(best));
      EXPECT_FALSE(cpu_tier_force(tier)) << "forcing a tier this build or CPU lacks is refused";
      EXPECT_EQ(cpu_tier(), best) << "and changes nothing";
    }
    EXPECT_EQ(cpu_tier_best(), best);
  }
  EXPECT_FALSE(cpu_tier_force(static_cast<CpuTier>(CPU_TIER_COUNT)));
  EXPECT_TRUE(cpu_tier_force(best));
  EXPECT_EQ(cpu_tier(), best);
}

TEST(CpuTier, NamesAreDistinct) {
  EXPECT_STREQ(cpu_tier_name(CPU_TIER_PORTABLE), "portable");
  EXPECT_STREQ(cpu_tier_name(CPU_TIER_AVX2), "avx2");
  EXPECT_STREQ(cpu_tier_name(CPU_TIER_AVX512), "avx512");
}

}  // namespace
