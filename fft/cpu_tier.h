// SPDX-License-Identifier: MIT
// The code tier that runs: one answer for the whole process, at the bottom of
// the layering so that every layer reads the same one.
//
// A tier is a set of wide twins of hot routines (files *_avx2.cpp beside the
// portable *.cpp), built only where the compiler targets an architecture that
// has them (cmake/tiers.cmake) and run only where the CPU has them.  The CPU
// is asked once, on the first call; each dispatch site then branches on the
// cached value, once per operation:
//
//   switch (cpu_tier()) { case CPU_TIER_AVX2: ... wide twin ...; default: ... portable ... }
//
// (with the wide case under #ifdef KXPI_TIER_AVX2, the build's own
// definition).  A further tier is one more enumerator, one more case in
// cpu_tier.cpp and one more suffix of files.
#pragma once

enum CpuTier {
  CPU_TIER_PORTABLE = 0,  // baseline code of the target architecture
  CPU_TIER_AVX2 = 1,      // x86-64 with AVX2 and FMA
};

// The tier of this process: -1 until first asked.  Read it through cpu_tier().
extern int cpu_tier_value;

// Asks the CPU, stores the answer in cpu_tier_value and returns it.
CpuTier cpu_tier_init();

// The tier every dispatch site runs: the best one this build and this CPU
// have, unless cpu_tier_force_portable(true) is in force.
inline CpuTier cpu_tier() {
  const int t = cpu_tier_value;
  return t >= 0 ? (CpuTier)t : cpu_tier_init();
}

// The best tier this build and this CPU have, whatever is forced.
CpuTier cpu_tier_best();

// Tests and benchmarks only (the program never calls it): on = true makes
// every layer run the portable tier from the next operation on, until it is
// called again with false, which restores cpu_tier_best().
void cpu_tier_force_portable(bool on);

// "portable" or "avx2".
const char* cpu_tier_name(CpuTier tier);
