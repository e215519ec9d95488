// SPDX-License-Identifier: MIT
// The code tiers a test runs through: every layer's dispatch sites read one
// answer (fft/cpu_tier.h), so a twin test forces a tier for the whole process
// and calls the public entries, which is what the program runs.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "fft/cpu_tier.h"

// Every tier this build and this machine can run, portable first.
inline std::vector<CpuTier> machine_tiers() {
  std::vector<CpuTier> t;
  for (int i = 0; i < CPU_TIER_COUNT; ++i)
    if (cpu_tier_runs(static_cast<CpuTier>(i))) t.push_back(static_cast<CpuTier>(i));
  return t;
}

// Makes every layer run `tier`, one of machine_tiers().
inline void run_tier(CpuTier tier) {
  if (!cpu_tier_force(tier)) ADD_FAILURE() << "tier " << cpu_tier_name(tier) << " does not run here";
}

// Runs body on each of machine_tiers(), the tier forced and named in the trace,
// until a fatal failure (an ASSERT in body ends the test's tiers as it would
// end a loop's test), then makes every layer run the best tier again.
template <typename Body>
void on_every_tier(Body body) {
  for (CpuTier tier : machine_tiers()) {
    SCOPED_TRACE(cpu_tier_name(tier));
    run_tier(tier);
    body();
    if (testing::Test::HasFatalFailure()) break;
  }
  run_tier(cpu_tier_best());
}
