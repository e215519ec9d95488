// SPDX-License-Identifier: MIT
#include "fft/cpu_tier.h"

std::atomic<int> cpu_tier_value{-1};

bool cpu_tier_built(CpuTier tier) {
  switch (tier) {
    case CPU_TIER_PORTABLE:
      return true;
    case CPU_TIER_AVX2:
#ifdef KXPI_TIER_AVX2
      return true;
#else
      return false;
#endif
    case CPU_TIER_AVX512:
#ifdef KXPI_TIER_AVX512
      return true;
#else
      return false;
#endif
  }
  return false;
}

namespace {

// What the CPU and the operating system offer, asked once.
bool cpu_has(CpuTier tier) {
#if defined(KXPI_TIER_AVX2) || defined(KXPI_TIER_AVX512)
  // Both compilers' runtimes check the operating system's YMM state for
  // "avx2" (XCR0 bits 1 and 2) as well as the CPUID bit.
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
#endif
  switch (tier) {
    case CPU_TIER_PORTABLE:
      return true;
    case CPU_TIER_AVX2:
#ifdef KXPI_TIER_AVX2
      return avx2;
#else
      return false;
#endif
    case CPU_TIER_AVX512:
      return false;
  }
  return false;
}

}  // namespace

bool cpu_tier_runs(CpuTier tier) { return cpu_tier_built(tier) && cpu_has(tier); }

CpuTier cpu_tier_best() {
  static const CpuTier best = [] {
    int t = CPU_TIER_COUNT - 1;
    while (t > CPU_TIER_PORTABLE && !cpu_tier_runs(static_cast<CpuTier>(t))) --t;
    return static_cast<CpuTier>(t);
  }();
  return best;
}

CpuTier cpu_tier_init() {
  int expected = -1;
  if (cpu_tier_value.compare_exchange_strong(expected, cpu_tier_best(), std::memory_order_relaxed))
    return cpu_tier_best();
  return static_cast<CpuTier>(expected);
}

bool cpu_tier_force(CpuTier tier) {
  if (tier < CPU_TIER_PORTABLE || tier >= CPU_TIER_COUNT || !cpu_tier_runs(tier)) return false;
  cpu_tier_value.store(tier, std::memory_order_relaxed);
  return true;
}

const char* cpu_tier_name(CpuTier tier) {
  switch (tier) {
    case CPU_TIER_AVX2:
      return "avx2";
    case CPU_TIER_AVX512:
      return "avx512";
    case CPU_TIER_PORTABLE:
      break;
  }
  return "portable";
}
