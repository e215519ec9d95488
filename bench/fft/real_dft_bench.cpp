// SPDX-License-Identifier: MIT
// One forward and one backward real_dft of n doubles, in place, as every
// product does them.  The scaling by 2/n after each pair keeps the values in
// range over many iterations; FFTW's benchmark does the same.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "bench/fft/bench_sizes.h"
#include "fft/fft.h"

static void BM_real_dft_fwd_bwd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double* a = static_cast<double*>(std::aligned_alloc(64, n * sizeof(double)));
  std::mt19937_64 rng(1);
  std::uniform_int_distribution<int> digit(0, 9999);
  for (int i = 0; i < n; ++i) a[i] = digit(rng);
  const double scale = 2.0 / n;
  for (auto _ : state) {
    real_dft(n, 1, a);
    real_dft(n, -1, a);
    for (int i = 0; i < n; ++i) a[i] *= scale;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(a[n / 2]);
  std::free(a);
}
BENCHMARK(BM_real_dft_fwd_bwd)->Apply(fft_bench_sizes);
