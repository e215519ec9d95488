// SPDX-License-Identifier: MIT
// exact_mul of two random n-limb ExactNums (base 100000), from schoolbook
// sizes to the exact stage's largest product, and trunc_reciprocal and
// trunc_quotient at TRUNC_CAP limbs, each next to GMP on the same operands: mpz_mul of the same
// integers, and for the reciprocal the quotient floor(10000^(2n-1) / d) that
// gives the same n limbs.  Conversions to GMP happen once, outside the timed
// loops.  Every exact shape lies inside exact_mul's stated limits (random limbs,
// shorter factor at most 131071 limbs): a product past them stops the whole
// program with error05, and the benchmarks after it would not run.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <random>
#include <string>
#include <vector>

#include "bignum/bignum_internal.h"
#include "bignum/round_run.h"
#include "bignum/transform.h"
#include "fft/cpu_tier.h"

namespace {

std::vector<double>& scratch() {
  static std::vector<double> s(FFT_SCRATCH_DOUBLES);
  return s;
}

// A random record of n limbs below base, leading limb non-zero, with the
// integer it stands for in z.
template <typename T>
std::vector<T> random_limbs(int n, int base, uint64_t seed, mpz_t z) {
  std::mt19937_64 rng(seed);
  std::vector<T> v(n);
  std::string s;
  const int digits = base == 100000 ? 5 : 4;
  for (int i = 0; i < n; ++i) {
    v[i] = static_cast<T>(rng() % base);
    if (i == 0 && v[i] == 0) v[i] = 1;
    std::string d = std::to_string(v[i]);
    s += std::string(digits - d.size(), '0') + d;
  }
  mpz_set_str(z, s.c_str(), 10);
  return v;
}

void BM_exact_mul(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  mpz_t za, zb;
  mpz_init(za);
  mpz_init(zb);
  const std::vector<int32_t> la = random_limbs<int32_t>(n, 100000, 1, za), lb = random_limbs<int32_t>(n, 100000, 2, zb);
  std::vector<int32_t> a(n + 1), b(n + 1), dst(2 * n + 1);
  a[0] = b[0] = n;
  std::copy(la.begin(), la.end(), a.begin() + 1);
  std::copy(lb.begin(), lb.end(), b.begin() + 1);
  for (auto _ : state) {
    exact_mul(a.data(), b.data(), dst.data(), scratch().data());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  mpz_clear(za);
  mpz_clear(zb);
}

void BM_gmp_mpz_mul(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  mpz_t za, zb, zc;
  mpz_init(za);
  mpz_init(zb);
  mpz_init(zc);
  random_limbs<int32_t>(n, 100000, 1, za);
  random_limbs<int32_t>(n, 100000, 2, zb);
  for (auto _ : state) {
    mpz_mul(zc, za, zb);
    benchmark::DoNotOptimize(zc);
  }
  mpz_clear(za);
  mpz_clear(zb);
  mpz_clear(zc);
}

void exact_sizes(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 10000, 100000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

// The schoolbook sizes (la + lb < SCHOOL_MAX) that the first merge levels use by the
// hundred thousand.
void school_sizes(benchmark::internal::Benchmark* b) {
  for (int n : {3, 10, 40, 74, 99}) b->Arg(n);
  b->Unit(benchmark::kNanosecond);
}

// Schoolbook products of la x lb limbs through each path: 0 exact_mul as the
// program calls it, 1 the portable columns, 2 the columns of the machine's
// best tier (when it is not the portable one), 3 the small integer columns
// (la + lb <= 8).
void BM_school_path(benchmark::State& state) {
  const int path = static_cast<int>(state.range(0)), la = static_cast<int>(state.range(1)),
            lb = static_cast<int>(state.range(2));
  if ((path == 2 && cpu_tier_best() == CPU_TIER_PORTABLE) || (path == 3 && la + lb > SCHOOL_SMALL_MAX)) {
    state.SkipWithError("path not available for this size or CPU");
    return;
  }
  mpz_t za, zb;
  mpz_init(za);
  mpz_init(zb);
  const std::vector<int32_t> va = random_limbs<int32_t>(la, 100000, 1, za), vb = random_limbs<int32_t>(lb, 100000, 2, zb);
  std::vector<int32_t> a(la + 1), b(lb + 1), dst(la + lb + 1);
  a[0] = la;
  b[0] = lb;
  std::copy(va.begin(), va.end(), a.begin() + 1);
  std::copy(vb.begin(), vb.end(), b.begin() + 1);
  for (auto _ : state) {
    switch (path) {
      case 0: exact_mul(a.data(), b.data(), dst.data(), scratch().data()); break;
      case 1: exact_mul_school_portable(a.data(), b.data(), dst.data(), scratch().data()); break;
      case 2: exact_mul_school(a.data(), b.data(), dst.data(), scratch().data()); break;
      default: exact_mul_school_small(a.data(), b.data(), dst.data());
    }
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  mpz_clear(za);
  mpz_clear(zb);
}

void BM_gmp_mpz_mul_shape(benchmark::State& state) {
  const int la = static_cast<int>(state.range(1)), lb = static_cast<int>(state.range(2));
  mpz_t za, zb, zc;
  mpz_init(za);
  mpz_init(zb);
  mpz_init2(zc, 64 * (la + lb));
  random_limbs<int32_t>(la, 100000, 1, za);
  random_limbs<int32_t>(lb, 100000, 2, zb);
  for (auto _ : state) {
    mpz_mul(zc, za, zb);
    benchmark::DoNotOptimize(zc);
  }
  mpz_clear(za);
  mpz_clear(zb);
  mpz_clear(zc);
}

// exact_mul of an la-limb and an lb-limb factor (arguments 0, la, lb): the
// program's largest exact product, and the blocked shapes, a long factor
// against a short one.
void BM_exact_mul_shape(benchmark::State& state) {
  const int la = static_cast<int>(state.range(1)), lb = static_cast<int>(state.range(2));
  mpz_t za, zb;
  mpz_init(za);
  mpz_init(zb);
  const std::vector<int32_t> va = random_limbs<int32_t>(la, 100000, 1, za), vb = random_limbs<int32_t>(lb, 100000, 2, zb);
  std::vector<int32_t> a(la + 1), b(lb + 1), dst(la + lb + 1);
  a[0] = la;
  b[0] = lb;
  std::copy(va.begin(), va.end(), a.begin() + 1);
  std::copy(vb.begin(), vb.end(), b.begin() + 1);
  for (auto _ : state) {
    exact_mul(a.data(), b.data(), dst.data(), scratch().data());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  mpz_clear(za);
  mpz_clear(zb);
}

void large_shapes(benchmark::internal::Benchmark* b) {
  for (auto [la, lb] : {std::pair{95287, 96102}, std::pair{20000, 100}, std::pair{100000, 1000},
                        std::pair{262143, 5000}, std::pair{200000, 30000}})
    b->Args({0, la, lb});
  b->ArgNames({"-", "la", "lb"})->Unit(benchmark::kMicrosecond);
}

const int kSchoolShapes[][2] = {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {4, 4}, {3, 5},
                                {6, 6}, {8, 8}, {12, 12}, {20, 40}, {37, 37}, {74, 75}, {99, 100}, {150, 49}};

void school_paths(benchmark::internal::Benchmark* b) {
  for (const auto& sh : kSchoolShapes)
    for (int path : {0, 1, 2, 3})
      if (path != 3 || sh[0] + sh[1] <= SCHOOL_SMALL_MAX) b->Args({path, sh[0], sh[1]});
  b->ArgNames({"path", "la", "lb"})->Unit(benchmark::kNanosecond);
}

void school_gmp(benchmark::internal::Benchmark* b) {
  for (const auto& sh : kSchoolShapes) b->Args({0, sh[0], sh[1]});
  b->ArgNames({"-", "la", "lb"})->Unit(benchmark::kNanosecond);
}

void BM_trunc_reciprocal(benchmark::State& state) {
  const int n = TRUNC_CAP;
  mpz_t zd;
  mpz_init(zd);
  const std::vector<int16_t> ld = random_limbs<int16_t>(n, 10000, 3, zd);
  std::vector<int16_t> d(n + 2), x(n + 2), t(n + 2);
  trunc_len_set(d.data(), n);
  std::copy(ld.begin(), ld.end(), d.begin() + 2);
  for (auto _ : state) {
    trunc_reciprocal(d.data(), x.data(), t.data(), n, scratch().data());
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  mpz_clear(zd);
}

void BM_gmp_reciprocal_quotient(benchmark::State& state) {
  const int n = TRUNC_CAP;
  mpz_t zd, zp, zq;
  mpz_init(zd);
  mpz_init(zp);
  mpz_init(zq);
  random_limbs<int16_t>(n, 10000, 3, zd);
  mpz_ui_pow_ui(zp, 10000, 2 * n - 1);
  for (auto _ : state) {
    mpz_tdiv_q(zq, zp, zd);
    benchmark::DoNotOptimize(zq);
  }
  mpz_clear(zd);
  mpz_clear(zp);
  mpz_clear(zq);
}

// The final division as the series driver does it: trunc_quotient of two
// random TRUNC_CAP-limb records; next to GMP's mpz_tdiv_q of T 10000^n by D,
// the integer quotient that gives the same n limbs.
void BM_trunc_quotient(benchmark::State& state) {
  const int n = TRUNC_CAP;
  mpz_t zt, zd;
  mpz_init(zt);
  mpz_init(zd);
  const std::vector<int16_t> lt = random_limbs<int16_t>(n, 10000, 5, zt);
  const std::vector<int16_t> ld = random_limbs<int16_t>(n, 10000, 3, zd);
  std::vector<int16_t> t(n + 2), d(n + 2), q(n + 2), work(trunc_quotient_work(n));
  trunc_len_set(t.data(), 997000);
  trunc_len_set(d.data(), 997000);
  std::copy(lt.begin(), lt.end(), t.begin() + 2);
  std::copy(ld.begin(), ld.end(), d.begin() + 2);
  for (auto _ : state) {
    trunc_quotient(t.data(), d.data(), q.data(), work.data(), n, scratch().data());
    benchmark::DoNotOptimize(q.data());
    benchmark::ClobberMemory();
  }
  mpz_clear(zt);
  mpz_clear(zd);
}

// The same division as 1/d to n limbs and the product by t (trunc_reciprocal,
// trunc_mul_fft), the composed calls trunc_quotient replaces.
void BM_trunc_reciprocal_product(benchmark::State& state) {
  const int n = TRUNC_CAP;
  mpz_t zt, zd;
  mpz_init(zt);
  mpz_init(zd);
  const std::vector<int16_t> lt = random_limbs<int16_t>(n, 10000, 5, zt);
  const std::vector<int16_t> ld = random_limbs<int16_t>(n, 10000, 3, zd);
  std::vector<int16_t> t(n + 2), d(n + 2), x(n + 2), q(n + 2);
  trunc_len_set(t.data(), 997000);
  trunc_len_set(d.data(), 997000);
  std::copy(lt.begin(), lt.end(), t.begin() + 2);
  std::copy(ld.begin(), ld.end(), d.begin() + 2);
  for (auto _ : state) {
    trunc_reciprocal(d.data(), x.data(), q.data(), n, scratch().data());
    trunc_mul_fft(t.data(), x.data(), q.data(), n, n, n, scratch().data());
    benchmark::DoNotOptimize(q.data());
    benchmark::ClobberMemory();
  }
  mpz_clear(zt);
  mpz_clear(zd);
}

void BM_gmp_quotient(benchmark::State& state) {
  const int n = TRUNC_CAP;
  mpz_t zt, zd, zq;
  mpz_init(zt);
  mpz_init(zd);
  mpz_init(zq);
  random_limbs<int16_t>(n, 10000, 5, zt);
  random_limbs<int16_t>(n, 10000, 3, zd);
  mpz_t zp;
  mpz_init(zp);
  mpz_ui_pow_ui(zp, 10000, n);
  mpz_mul(zt, zt, zp);
  for (auto _ : state) {
    mpz_tdiv_q(zq, zt, zd);
    benchmark::DoNotOptimize(zq);
  }
  mpz_clear(zt);
  mpz_clear(zd);
  mpz_clear(zq);
  mpz_clear(zp);
}

// The round-and-carry runs alone on n places (arguments tier, entry, n):
// tier 0 the portable runs, 1 the machine's best; entry 0 exact_round_run,
// 1 trunc_round_run, 2 and 3 the same with an accumulator, 4 exact_carry_run_portable
// (the schoolbook's carry pass, portable on every tier).
// The values are those of a product's backward transform: random integers of
// a product's size (below 10^14 in base 100000, 10^12 in base 10000) with a
// round-off of at most 0.01, unscaled by N/2 = 2^18.  Items are places.
void BM_round_run(benchmark::State& state) {
  const int tier = static_cast<int>(state.range(0)), entry = static_cast<int>(state.range(1)),
            n = static_cast<int>(state.range(2));
  if (tier == 1 && cpu_tier_best() == CPU_TIER_PORTABLE) {
    state.SkipWithError("this machine runs the portable tier only");
    return;
  }
  cpu_tier_force(tier == 0 ? CPU_TIER_PORTABLE : cpu_tier_best());
  std::mt19937_64 rng(4);
  const double scale = 2.0 / (1 << 19);
  const bool exact = entry == 0 || entry == 2 || entry == 4;
  const uint64_t top = exact ? 100000000000000ull : 1000000000000ull;
  std::vector<double> w(n + 1);
  std::vector<int32_t> acc32(n + 1), out32(n + 1);
  std::vector<int16_t> acc16(n + 1), out16(n + 1);
  for (int p = 0; p <= n; ++p) {
    const double c = static_cast<double>(rng() % top);
    w[p] = entry == 4 ? c : (c + (static_cast<double>(rng() % 2001) - 1000) * 1e-5) / scale;
    acc32[p] = static_cast<int32_t>(rng() % 100000);
    acc16[p] = static_cast<int16_t>(rng() % 10000);
  }
  for (auto _ : state) {
    int64_t c = 0;
    switch (entry) {
      case 0: c = exact_round_run(w.data(), scale, 0, out32.data(), n, 1); break;
      case 1: c = trunc_round_run(w.data(), scale, 0, out16.data(), n, 1); break;
      case 2: c = exact_round_run_acc(w.data(), scale, 0, acc32.data(), out32.data(), n, 1); break;
      case 3: c = trunc_round_run_acc(w.data(), scale, 0, acc16.data(), out16.data(), n, 1); break;
      default: c = exact_carry_run_portable(w.data(), 0, out32.data(), n, 1);
    }
    benchmark::DoNotOptimize(c);
    benchmark::ClobberMemory();
  }
  cpu_tier_force(cpu_tier_best());
  state.SetItemsProcessed(state.iterations() * n);
}

void round_runs(benchmark::internal::Benchmark* b) {
  for (int tier : {0, 1})
    for (int entry : {0, 1, 2, 3, 4})
      for (int n : {40, 149, 1000, 16384, 131072})
        if (entry != 4 || n <= 149) b->Args({tier, entry, n});
  b->ArgNames({"tier", "entry", "n"})->Unit(benchmark::kNanosecond);
}

}  // namespace

BENCHMARK(BM_exact_mul)->Apply(school_sizes);
BENCHMARK(BM_exact_mul)->Apply(exact_sizes);
BENCHMARK(BM_gmp_mpz_mul)->Apply(school_sizes);
BENCHMARK(BM_gmp_mpz_mul)->Apply(exact_sizes);
BENCHMARK(BM_school_path)->Apply(school_paths);
BENCHMARK(BM_gmp_mpz_mul_shape)->Apply(school_gmp);
BENCHMARK(BM_exact_mul_shape)->Apply(large_shapes);
BENCHMARK(BM_gmp_mpz_mul_shape)->Apply(large_shapes);
BENCHMARK(BM_trunc_reciprocal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gmp_reciprocal_quotient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_trunc_quotient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_trunc_reciprocal_product)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gmp_quotient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_round_run)->Apply(round_runs);
