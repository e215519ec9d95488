// SPDX-License-Identifier: MIT
#include "fft/cpu_tier.h"

// Constant-initialized, so a dynamic initializer that calls cpu_tier() already sees -1 and
// triggers the query.
int cpu_tier_value = -1;

CpuTier cpu_tier_best() {
#ifdef KXPI_TIER_AVX2
  static const CpuTier best = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? CPU_TIER_AVX2 : CPU_TIER_PORTABLE;
  }();
  return best;
#else
  return CPU_TIER_PORTABLE;
#endif
}

CpuTier cpu_tier_init() {
  const CpuTier t = cpu_tier_best();
  cpu_tier_value = t;
  return t;
}

// Either way the stored value is nonnegative, so cpu_tier() does not call cpu_tier_init(), which
// would undo the forcing.
void cpu_tier_force_portable(bool on) { cpu_tier_value = on ? CPU_TIER_PORTABLE : cpu_tier_best(); }

const char* cpu_tier_name(CpuTier tier) {
  switch (tier) {
    case CPU_TIER_AVX2:
      return "avx2";
    case CPU_TIER_PORTABLE:
      break;
  }
  return "portable";
}
