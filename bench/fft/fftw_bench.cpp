// SPDX-License-Identifier: MIT
// FFTW's real transforms at the same sizes, for comparison only: r2c then c2r,
// out of place, one thread, plans made with FFTW_MEASURE outside the timed loop
// (FFTW_ESTIMATE when KXPI_BENCH_SMOKE is set: the smoke run checks that the
// program runs to its end, and measuring plans takes most of a minute).

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdlib>
#include <random>

#include "bench/fft/bench_sizes.h"

static void BM_fftw_r2c_c2r(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double* in = fftw_alloc_real(n);
  fftw_complex* spectrum = fftw_alloc_complex(n / 2 + 1);
  const unsigned flags = std::getenv("KXPI_BENCH_SMOKE") ? FFTW_ESTIMATE : FFTW_MEASURE;
  fftw_plan fwd = fftw_plan_dft_r2c_1d(n, in, spectrum, flags);
  fftw_plan bwd = fftw_plan_dft_c2r_1d(n, spectrum, in, flags);
  std::mt19937_64 rng(1);
  std::uniform_int_distribution<int> digit(0, 9999);
  for (int i = 0; i < n; ++i) in[i] = digit(rng);  // after planning, which overwrites
  const double scale = 1.0 / n;
  for (auto _ : state) {
    fftw_execute(fwd);
    fftw_execute(bwd);
    for (int i = 0; i < n; ++i) in[i] *= scale;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(in[n / 2]);
  fftw_destroy_plan(fwd);
  fftw_destroy_plan(bwd);
  fftw_free(spectrum);
  fftw_free(in);
}
BENCHMARK(BM_fftw_r2c_c2r)->Apply(fft_bench_sizes);
