// SPDX-License-Identifier: MIT
// The tier query against an account of the processor from outside the
// program, and the process-wide switch between tiers.
//
// The expected best tier comes from KXPI_EXPECT_TIER where the test's
// configuration sets it (an emulated CPU: the kernel's /proc/cpuinfo then
// describes the host, not the CPU the program sees), else from the flags of
// /proc/cpuinfo.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fft/cpu_tier.h"

namespace {

TEST(CpuTier, BestTierIsWhatTheProcessorOffers) {
  if (const char* want = std::getenv("KXPI_EXPECT_TIER")) {
    EXPECT_STREQ(cpu_tier_name(cpu_tier_best()), want);
    return;
  }
#ifndef KXPI_TIER_AVX2
  EXPECT_EQ(cpu_tier_best(), CPU_TIER_PORTABLE) << "this build has the portable tier only";
#else
  std::ifstream in("/proc/cpuinfo");
  if (!in) GTEST_SKIP() << "no /proc/cpuinfo to compare with, and no KXPI_EXPECT_TIER";
  std::string line, flags;
  while (std::getline(in, line))
    if (line.rfind("flags", 0) == 0) {
      flags = line.substr(line.find(':') + 1) + " ";
      break;
    }
  if (flags.empty()) GTEST_SKIP() << "/proc/cpuinfo lists no flags";
  const bool avx2 = flags.find(" avx2 ") != std::string::npos && flags.find(" fma ") != std::string::npos;
  EXPECT_EQ(cpu_tier_best(), avx2 ? CPU_TIER_AVX2 : CPU_TIER_PORTABLE) << "flags:" << flags;
#endif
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
