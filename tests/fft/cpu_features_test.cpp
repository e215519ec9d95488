// SPDX-License-Identifier: MIT
// The CPU query against the kernel's own account of the processor.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fft/cpu_features.h"

namespace {

// Holds cpu_has_avx2_fma() to the first flags line of /proc/cpuinfo, which must list both avx2 and
// fma; other architectures must answer false.
TEST(CpuFeatures, AgreesWithProcCpuinfo) {
#if !defined(__x86_64__)
  EXPECT_FALSE(cpu_has_avx2_fma());
#else
  std::ifstream in("/proc/cpuinfo");
  if (!in) GTEST_SKIP() << "no /proc/cpuinfo to compare with";
  std::string line, flags;
  while (std::getline(in, line))
    if (line.rfind("flags", 0) == 0) {
      // The added space lets the line's last flag match, since the searches below want a space on
      // both sides.
      flags = line.substr(line.find(':') + 1) + " ";
      break;
    }
  if (flags.empty()) GTEST_SKIP() << "/proc/cpuinfo lists no flags";
  const bool want = flags.find(" avx2 ") != std::string::npos && flags.find(" fma ") != std::string::npos;
  EXPECT_EQ(cpu_has_avx2_fma(), want) << "flags:" << flags;
#endif
}

}  // namespace
