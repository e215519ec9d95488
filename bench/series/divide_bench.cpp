// SPDX-License-Identifier: MIT
// divide_pairs_small on node lists shaped like the first four levels' (4096
// nodes, denominators of 4, 8, 16 and 32 limbs, each a multiple of the
// divisor), in place, next to GMP's mpz_divexact_ui on the same denominators
// in the same run for scale.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <random>
#include <vector>

#include "series/series_internal.h"

namespace {

constexpr int kNodes = 4096;

// A list of kNodes nodes (numerator of one limb, denominator of n limbs that
// divisor divides) and the denominators as GMP integers.
std::vector<ExactNum> node_list(int n, int divisor, mpz_t* dens) {
  std::mt19937_64 rng(20261222 + n);
  std::vector<ExactNum> list;
  mpz_t z;
  mpz_init(z);
  for (int i = 0; i < kNodes; ++i) {
    list.push_back(1);
    list.push_back(1 + (int)(rng() % 99999));
    // z = divisor * random of n limbs' size, written in base 100000.
    mpz_set_ui(z, 1 + rng() % 99999);
    for (int j = 1; j < n; ++j) {
      mpz_mul_ui(z, z, 100000);
      mpz_add_ui(z, z, rng() % 100000);
    }
    mpz_mul_ui(z, z, divisor);
    std::vector<int32_t> limbs;
    mpz_t t;
    mpz_init_set(t, z);
    while (mpz_sgn(t) > 0) limbs.insert(limbs.begin(), (int32_t)mpz_fdiv_q_ui(t, t, 100000));
    mpz_clear(t);
    list.push_back((int32_t)limbs.size());
    list.insert(list.end(), limbs.begin(), limbs.end());
    if (dens != nullptr) mpz_init_set(dens[i], z);
  }
  mpz_clear(z);
  return list;
}

void BM_divide_pairs_small(benchmark::State& state) {
  const int n = (int)state.range(0), divisor = (int)state.range(1);
  const std::vector<ExactNum> src = node_list(n, divisor, nullptr);
  std::vector<ExactNum> list = src;
  for (auto _ : state) {
    state.PauseTiming();
    list = src;
    state.ResumeTiming();
    divide_pairs_small(list.data(), list.data(), 2 * kNodes, divisor);
    benchmark::ClobberMemory();
  }
}

void BM_gmp_divexact_ui(benchmark::State& state) {
  const int n = (int)state.range(0), divisor = (int)state.range(1);
  std::vector<__mpz_struct> dens(kNodes);  // mpz_t is an array of one __mpz_struct
  node_list(n, divisor, reinterpret_cast<mpz_t*>(dens.data()));
  mpz_t q;
  mpz_init(q);
  for (auto _ : state) {
    for (auto& d : dens) mpz_divexact_ui(q, &d, divisor);
    benchmark::DoNotOptimize(q);
  }
  mpz_clear(q);
  for (auto& d : dens) mpz_clear(&d);
}

void shapes(benchmark::internal::Benchmark* b) {
  b->Args({4, 3})->Args({8, 35})->Args({16, 143})->Args({32, 7429})->Args({32, 899});
  b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_divide_pairs_small)->Apply(shapes);
BENCHMARK(BM_gmp_divexact_ui)->Apply(shapes);
