// SPDX-License-Identifier: MIT
// The mix benchmark's yardstick: FFTW's r2c then c2r, out of place, one
// thread, plans made with FFTW_MEASURE before any timing (FFTW_ESTIMATE when
// KXPI_BENCH_SMOKE is set, for the smoke run; the name says which).  Benchmark only.

#include <fftw3.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "bench/fft/mix_yardstick.h"

namespace {
double* in = nullptr;
fftw_complex* spectrum = nullptr;
fftw_plan fwd, bwd;
bool smoke() { return std::getenv("KXPI_BENCH_SMOKE") != nullptr; }
}  // namespace

const char* yardstick_name() {
  return smoke() ? "FFTW r2c+c2r (ESTIMATE, 1 thread)" : "FFTW r2c+c2r (MEASURE, 1 thread)";
}

bool yardstick_setup(int n) {
  in = fftw_alloc_real(n);
  spectrum = fftw_alloc_complex(n / 2 + 1);
  const unsigned flags = smoke() ? FFTW_ESTIMATE : FFTW_MEASURE;
  fwd = fftw_plan_dft_r2c_1d(n, in, spectrum, flags);
  bwd = fftw_plan_dft_c2r_1d(n, spectrum, in, flags);
  std::mt19937_64 rng(1);
  std::uniform_int_distribution<int> digit(0, 9999);
  for (int i = 0; i < n; ++i) in[i] = digit(rng);  // after planning, which overwrites
  return true;
}

double yardstick_time(int n, int iters) {
  const double scale = 1.0 / n;
  const auto t0 = std::chrono::steady_clock::now();
  for (int it = 0; it < iters; ++it) {
    fftw_execute(fwd);
    fftw_execute(bwd);
    for (int i = 0; i < n; ++i) in[i] *= scale;
  }
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count() / iters;
}

void yardstick_teardown() {
  fftw_destroy_plan(fwd);
  fftw_destroy_plan(bwd);
  fftw_free(spectrum);
  fftw_free(in);
}
