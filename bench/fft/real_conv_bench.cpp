// SPDX-License-Identifier: MIT
// A product's convolution of n doubles: through real_conv_mul (one product
// pass between the complex transforms) and through the calls it stands for
// (real_dft forward of both operands, the pointwise product, real_dft
// backward), on the tier the machine runs.  Both copy the two operands in
// first, as a product places its factors.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "bench/fft/bench_sizes.h"
#include "fft/fft.h"
#include "fft/real_conv.h"

namespace {

struct Operands {
  int n;
  double *a, *b, *x, *y;
  explicit Operands(int size) : n(size) {
    double** all[] = {&a, &b, &x, &y};
    for (double** p : all) *p = static_cast<double*>(std::aligned_alloc(64, n * sizeof(double)));
    std::mt19937_64 rng(1);
    std::uniform_int_distribution<int> limb(0, 9999);
    for (int i = 0; i < n; ++i) {
      a[i] = i >= n / 2 ? limb(rng) : 0;
      b[i] = i >= n / 2 ? limb(rng) : 0;
    }
  }
  ~Operands() {
    for (double* p : {a, b, x, y}) std::free(p);
  }
  void place() {
    std::memcpy(x, a, n * sizeof(double));
    std::memcpy(y, b, n * sizeof(double));
  }
};

void BM_real_conv_mul(benchmark::State& state) {
  Operands o(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    o.place();
    real_conv_mul(o.n, o.x, o.y);
    benchmark::ClobberMemory();
  }
}

void BM_real_conv_mul_by_real_dft(benchmark::State& state) {
  Operands o(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    o.place();
    real_dft(o.n, 1, o.x);
    real_dft(o.n, 1, o.y);
    double *w = o.x, *s = o.y;
    w[0] *= s[0];
    w[1] *= s[1];
    for (int i = 2; i < o.n; i += 2) {
      const double p = w[i], q = w[i + 1], u = s[i], v = s[i + 1];
      w[i] = p * u - q * v;
      w[i + 1] = q * u + p * v;
    }
    real_dft(o.n, -1, o.x);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_real_conv_mul)->Apply(fft_bench_sizes);
BENCHMARK(BM_real_conv_mul_by_real_dft)->Apply(fft_bench_sizes);
