// SPDX-License-Identifier: MIT
// Sizes (doubles) timed by the FFT benchmarks: from a small product up to the
// largest transform of the program.
#pragma once

#include <benchmark/benchmark.h>

inline void fft_bench_sizes(benchmark::internal::Benchmark* b) {
  for (int lg : {10, 14, 16, 18, 19}) b->Arg(1 << lg);
  b->Unit(benchmark::kMicrosecond);
}
