// SPDX-License-Identifier: MIT
// A/B of two builds of the FFT layer in one binary: the program's transform mix
// (real_dft forward + backward, 2^7 ... 2^19 doubles) on library A against
// library B, alternated (ABBA), medians, and the call-weighted total.  Built
// by bench/fft/ab_mix.sh, which renames every symbol of the two libraries
// (a_..., b_...) so both link into this program.  Benchmark only.
//
// Code placement alone moves these figures by a few percent: compare a
// library against itself first (ab_mix.sh LIB LIB) to see that spread.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/fft/mix_calls.h"

void a_real_dft(int, int, double*) __asm__("a__Z8real_dftiiPd");
void b_real_dft(int, int, double*) __asm__("b__Z8real_dftiiPd");
// cpu_tier_force of each library (fft/cpu_tier.h): the tier is passed as its number.
bool a_cpu_tier_force(int) __asm__("a__Z14cpu_tier_force7CpuTier");
bool b_cpu_tier_force(int) __asm__("b__Z14cpu_tier_force7CpuTier");

namespace {

double* buf = nullptr;

template <void (*dft)(int, int, double*)>
double pair_time(int n, int iters) {
  const double scale = 2.0 / n;
  const auto t0 = std::chrono::steady_clock::now();
  for (int it = 0; it < iters; ++it) {
    dft(n, 1, buf);
    dft(n, -1, buf);
    for (int i = 0; i < n; ++i) buf[i] *= scale;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / iters;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  if (argc > 2) {  // a tier number (0 portable, 1 avx2, 2 avx512): both libraries run it
    const int tier = std::atoi(argv[2]);
    if (!a_cpu_tier_force(tier) || !b_cpu_tier_force(tier)) {
      std::printf("tier %d is not built or does not run here\n", tier);
      return 1;
    }
    std::printf("tier %d\n", tier);
  }
  double ta = 0, tb = 0;
  std::printf("%6s %10s %10s %8s\n", "n", "A us", "B us", "B/A");
  for (const SizeCount& sc : kMix) {
    const int n = 1 << sc.lg;
    buf = static_cast<double*>(std::aligned_alloc(64, n * sizeof(double)));
    std::mt19937_64 rng(1);
    std::uniform_int_distribution<int> digit(0, 9999);
    for (int i = 0; i < n; ++i) buf[i] = digit(rng);
    pair_time<a_real_dft>(n, 3);
    const int iters = std::max(1, static_cast<int>(0.01 / pair_time<b_real_dft>(n, 10)));
    std::vector<double> a, b;
    for (int r = 0; r < reps; ++r) {
      if (r % 2) {
        b.push_back(pair_time<b_real_dft>(n, iters));
        a.push_back(pair_time<a_real_dft>(n, iters));
      } else {
        a.push_back(pair_time<a_real_dft>(n, iters));
        b.push_back(pair_time<b_real_dft>(n, iters));
      }
    }
    const double ma = median(a), mb = median(b);
    ta += sc.calls * ma;
    tb += sc.calls * mb;
    std::printf("2^%-4d %10.2f %10.2f %8.3f\n", sc.lg, ma * 1e6, mb * 1e6, mb / ma);
    std::free(buf);
  }
  std::printf("weighted B/A %.3f\n", tb / ta);
  return 0;
}
