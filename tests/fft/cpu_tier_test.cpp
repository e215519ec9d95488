// SPDX-License-Identifier: MIT
// The tier query against an account of the processor from outside the
// program, and the process-wide switch to the portable tier.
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

TEST(CpuTier, ForcingPortableSwitchesEveryCallerAndRestores) {
  const CpuTier best = cpu_tier_best();
  EXPECT_EQ(cpu_tier(), best);
  cpu_tier_force_portable(true);
  EXPECT_EQ(cpu_tier(), CPU_TIER_PORTABLE);
  EXPECT_EQ(cpu_tier_value, CPU_TIER_PORTABLE) << "the one cached answer every dispatch site reads";
  EXPECT_EQ(cpu_tier_best(), best);
  cpu_tier_force_portable(false);
  EXPECT_EQ(cpu_tier(), best);
}

}  // namespace
