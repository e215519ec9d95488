// SPDX-License-Identifier: MIT
// The code tiers a test runs through: every layer's dispatch sites read one
// answer (fft/cpu_tier.h), so a twin test forces a tier for the whole process
// and calls the public entries, which is what the program runs.
#pragma once
#include <vector>

#include "fft/cpu_tier.h"

// The tiers this machine can run: the portable one, then the best where it differs.
inline std::vector<CpuTier> machine_tiers() {
  std::vector<CpuTier> t = {CPU_TIER_PORTABLE};
  if (cpu_tier_best() != CPU_TIER_PORTABLE) t.push_back(cpu_tier_best());
  return t;
}

// Makes every layer run `tier`, which is CPU_TIER_PORTABLE or cpu_tier_best().
inline void run_tier(CpuTier tier) { cpu_tier_force_portable(tier == CPU_TIER_PORTABLE); }
