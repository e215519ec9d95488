// SPDX-License-Identifier: MIT
// The code tier that runs: one answer for the whole process, at the bottom of
// the layering so that every layer reads the same one.
//
// A tier is a set of wide twins of hot routines (files *_<tier>.cpp beside
// the portable *.cpp), built only where the compiler targets an architecture
// that has them (the list in cmake/tiers.cmake) and run only where the CPU
// has them.  Each tier's CPU has every feature of the tiers below it.  The
// CPU is asked once, on the first call; each dispatch site then branches on
// the cached value, once per operation, naming each of its twins once:
//
//   cpu_tier_run([&]<CpuTier t>() {
//     if constexpr (t >= CPU_TIER_AVX2) return op_avx2(...);
//     else return op_portable(...);
//   });
//
// The cached value is the process's only shared mutable state: an atomic
// read with relaxed loads, so that computations on several threads may read
// it at once.  Forcing a tier while another thread computes is not allowed
// (an operation could run half on each tier).
#pragma once
#include <atomic>

#include "fft/cpu_tier_built.h"  // generated from the list of cmake/tiers.cmake

enum CpuTier {
  CPU_TIER_PORTABLE = 0,  // baseline code of the target architecture
  CPU_TIER_AVX2 = 1,      // x86-64 with AVX2 and FMA
  CPU_TIER_AVX512 = 2,    // x86-64 with AVX-512F and the operating system's ZMM state
};
constexpr int CPU_TIER_COUNT = 3;
static_assert(kCpuTierListed == CPU_TIER_COUNT, "cmake/tiers.cmake lists another set of tiers");

// The tier of this process: -1 until first asked.  Read it through cpu_tier().
extern std::atomic<int> cpu_tier_value;

// Asks the CPU, stores the answer in cpu_tier_value unless a tier was forced
// meanwhile, and returns the value stored.
CpuTier cpu_tier_init();

// The tier every dispatch site runs: cpu_tier_best(), unless cpu_tier_force
// has chosen another.
inline CpuTier cpu_tier() {
  const int t = cpu_tier_value.load(std::memory_order_relaxed);
  return t >= 0 ? static_cast<CpuTier>(t) : cpu_tier_init();
}

// Whether this build has the code of `tier`.
constexpr bool cpu_tier_built(CpuTier tier) { return tier >= 0 && tier < CPU_TIER_COUNT && kCpuTierBuilt[tier]; }

// Whether this build has the code of `tier` and this CPU and operating
// system can run it.
bool cpu_tier_runs(CpuTier tier);

// The highest tier that cpu_tier_runs(), whatever is forced.
CpuTier cpu_tier_best();

// Makes every layer run `tier` from the next operation on.  Returns false and
// changes nothing where !cpu_tier_runs(tier).  Tests, benchmarks and the
// program's tier option call it before any computation starts.
bool cpu_tier_force(CpuTier tier);

// "portable", "avx2" or "avx512".
const char* cpu_tier_name(CpuTier tier);

// ---- Dispatch ----

// f.template operator()<t>() for t = cpu_tier(), among the tiers this build
// has (no other is instantiated), highest first; returns what it returns.
template <int t, class F>
inline decltype(auto) cpu_tier_run_from(int tier, F& f) {
  if constexpr (t == CPU_TIER_PORTABLE) {
    (void)tier;
    return f.template operator()<CPU_TIER_PORTABLE>();
  } else {
    if constexpr (kCpuTierBuilt[t]) {
      if (tier == t) return f.template operator()<static_cast<CpuTier>(t)>();
    }
    return cpu_tier_run_from<t - 1>(tier, f);
  }
}
template <class F>
inline decltype(auto) cpu_tier_run(F&& f) {
  return cpu_tier_run_from<CPU_TIER_COUNT - 1>(cpu_tier(), f);
}
