// SPDX-License-Identifier: MIT
#include "fft/cpu_tier.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

std::atomic<int> cpu_tier_value{-1};

namespace {

#if defined(__x86_64__)
// AVX-512F and AVX-512VL in CPUID leaf 7, and the operating system saving
// the state they use: XCR0 bits 1 and 2 (XMM, YMM) and 5 to 7 (opmask,
// upper halves of ZMM0-15, ZMM16-31).  xgetbv runs only once CPUID has
// reported OSXSAVE.
bool cpu_has_avx512() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return false;
  unsigned lo, hi;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  (void)hi;
  if ((lo & 0xe6) != 0xe6) return false;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return (b & bit_AVX512F) && (b & bit_AVX512VL);
}
#endif

// What the CPU and the operating system offer, asked once.  Both compilers'
// runtimes check the operating system's YMM state for "avx2" as well as the
// CPUID bit.  A tier needs every feature of the tiers below it.
bool cpu_has(CpuTier tier) {
#if defined(__x86_64__)
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  static const bool avx512 = avx2 && cpu_has_avx512();
  switch (tier) {
    case CPU_TIER_PORTABLE:
      return true;
    case CPU_TIER_AVX2:
      return avx2;
    case CPU_TIER_AVX512:
      return avx512;
  }
  return false;
#else
  return tier == CPU_TIER_PORTABLE;
#endif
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
  if (!cpu_tier_runs(tier)) return false;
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
