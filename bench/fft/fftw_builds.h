// SPDX-License-Identifier: MIT
// The FFTW builds that the transform benchmarks measure real_dft against, in
// one process: Debian's libfftw3, linked in, and, where the configuration
// found it, the full build of bench/fftw_full.sh, loaded at run time
// (bench/fft/fftw_builds.cpp says how the two keep apart).  Benchmark only.
#pragma once

#include <fftw3.h>

#include <cstddef>

// The entry points of one FFTW build, and what to call it.
struct FftwBuild {
  const char* label;  // short, for table columns: "debian" or "full"
  const char* about;  // one line: which library, which codelets
  fftw_plan (*plan_r2c)(int n, double* in, fftw_complex* out, unsigned flags);
  fftw_plan (*plan_c2r)(int n, fftw_complex* in, double* out, unsigned flags);
  void (*execute)(const fftw_plan plan);
  void (*destroy_plan)(fftw_plan plan);
  double* (*alloc_real)(size_t n);
  fftw_complex* (*alloc_complex)(size_t n);
  void (*free)(void* p);
  char* (*sprint_plan)(const fftw_plan plan);
};

constexpr int kFftwBuildsMax = 2;

// builds[0] := Debian's libfftw3; builds[1] := the full build where it was
// configured and loads.  Returns the count, 1 or 2.  Loads once: later calls
// return the same.  A full build that was configured but does not load is
// named on standard output, with the reason, and left out.
int fftw_builds_load(FftwBuild* builds);

// out[0 .. room) := the SIMD sets of the codelets that plans[0 .. count) of
// `build` run, widest first, joined by '+' ("avx512+avx2+scalar"), NUL-terminated.
void fftw_plan_sets(const FftwBuild& build, const fftw_plan* plans, int count, char* out, size_t room);
