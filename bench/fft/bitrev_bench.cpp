// SPDX-License-Identifier: MIT
// The bit-reversal permutations alone, per size (doubles) and per tier: the
// portable bitrev_swap and bitrev_swap_conj and, where the build and the CPU
// have them, their twins of each wide tier.  Each iteration permutes the same array again
// (the permutation is its own inverse), so the array is as warm as it is
// after the transform that precedes it in a product.  The counter ns/value is
// the time per complex value moved.  The array lies as the program's work
// areas do (series/arctan_series.cpp): 2 MiB aligned, huge pages advised.

#include <benchmark/benchmark.h>

#include <new>
#include <random>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "fft/cpu_tier.h"
#include "fft/fft_internal.h"

namespace {

// The array as the program's work areas are: on a 2 MiB boundary, offered
// for transparent huge pages where the kernel has them.
double* work_array(int n) {
  const size_t bytes = static_cast<size_t>(n) * sizeof(double);
  void* p = ::operator new(bytes, std::align_val_t{1 << 21});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(p, bytes, MADV_HUGEPAGE);
#endif
  return static_cast<double*>(p);
}

template <void (*fn)(int, double*), CpuTier tier>
void BM_bitrev(benchmark::State& state) {
  if (!cpu_tier_runs(tier)) {
    state.SkipWithError("this CPU does not run the tier");
    return;
  }
  const int n = static_cast<int>(state.range(0)), off = static_cast<int>(state.range(1));
  double* const area = work_array(n + off);
  double* const a = area + off;
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < n; ++i) a[i] = u(rng);
  for (auto _ : state) {
    fn(n, a);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(a[n / 2]);
  // Inverted rate: seconds per (n/2 * 1e-9) values, i.e. ns per value.
  state.counters["ns/value"] = benchmark::Counter(
      0.5e-9 * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  ::operator delete(area, std::align_val_t{1 << 21});
}

// Second argument: the array's offset in doubles from the aligned start, 0 as
// the work area of a product, 4 (32 bytes) as its operand area
// (bignum/transform.h).
void sizes(benchmark::internal::Benchmark* b) {
  for (int off : {0, 4})
    for (int lg = 6; lg <= 20; ++lg) b->Args({1 << lg, off});
  b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_bitrev<bitrev_swap, CPU_TIER_PORTABLE>)->Name("bitrev_swap")->Apply(sizes);
BENCHMARK(BM_bitrev<bitrev_swap_conj, CPU_TIER_PORTABLE>)->Name("bitrev_swap_conj")->Apply(sizes);
#ifdef KXPI_TIER_AVX2
BENCHMARK(BM_bitrev<bitrev_swap_avx2, CPU_TIER_AVX2>)->Name("bitrev_swap_avx2")->Apply(sizes);
BENCHMARK(BM_bitrev<bitrev_swap_conj_avx2, CPU_TIER_AVX2>)->Name("bitrev_swap_conj_avx2")->Apply(sizes);
#endif
#ifdef KXPI_TIER_AVX512
BENCHMARK(BM_bitrev<bitrev_swap_avx512, CPU_TIER_AVX512>)->Name("bitrev_swap_avx512")->Apply(sizes);
BENCHMARK(BM_bitrev<bitrev_swap_conj_avx512, CPU_TIER_AVX512>)->Name("bitrev_swap_conj_avx512")->Apply(sizes);
#endif
