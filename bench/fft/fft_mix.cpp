// SPDX-License-Identifier: MIT
// The program's transform mix: real_dft forward + backward at every size the
// products use, 2^7 ... 2^19 doubles, against each yardstick the build has
// (bench/fft/mix_yardstick.h: Debian's FFTW, and the full FFTW build where it
// was configured) in the same run, and the total weighted by how often a
// whole run calls real_dft at each size.
//
// A whole run makes calls[s] real_dft calls of size s, forward and backward
// together (a product makes two or one forward and one backward).  One timed
// pair is a forward and a backward transform, so a call is priced at half a
// pair: weighted total = sum_s calls[s] * pair_time[s] / 2.  The ratio does not
// depend on that factor.
//
// Each size is timed `reps` times (default 9), alternating real_dft on every
// code tier the build and the CPU have (portable first) and the yardsticks,
// each repetition about 20 ms; the medians are reported, and each tier's
// against each yardstick's as a ratio ("avx2/debian").  Each yardstick's
// column "plan" names the SIMD sets of the codelets its plans for the size
// run.
//
// The floor of a size: a transform of n doubles counted as 2 n log2(n) - 2 n
// flops, run at 60% of two 256-bit fused multiply-adds a cycle (0.6 * 2 * 4 *
// 2 = 9.6 flops a cycle).  It is printed in cycles per transform (one call,
// half a timed pair), since the clock rate is not known portably; with the
// rate in KXPI_CPU_GHZ (e.g. KXPI_CPU_GHZ=3.7) each size also gets the best
// tier's time over the floor, and the weighted total the floor in ms.
//
// Usage: [KXPI_CPU_GHZ=rate] fft_mix [reps]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/fft/mix_calls.h"
#include "bench/fft/mix_yardstick.h"
#include "fft/fft.h"
#include "fft/cpu_tier.h"

namespace {

double* buf = nullptr;

double kxpi_time(int n, int iters) {
  const double scale = 2.0 / n;
  const auto t0 = std::chrono::steady_clock::now();
  for (int it = 0; it < iters; ++it) {
    real_dft(n, 1, buf);
    real_dft(n, -1, buf);
    for (int i = 0; i < n; ++i) buf[i] *= scale;
  }
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count() / iters;
}

// Floor of one transform of n = 2^lg doubles, in cycles.
double floor_cycles(int lg) {
  const double n = static_cast<double>(1 << lg);
  return (2 * n * lg - 2 * n) / 9.6;
}

// Prints text right-aligned in a column of `width`, after one space.
void column(const char* text, int width) { std::printf(" %*s", width, text); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  CpuTier tiers[CPU_TIER_COUNT];
  int nt = 0;
  for (int t = 0; t < CPU_TIER_COUNT; ++t)
    if (cpu_tier_runs(static_cast<CpuTier>(t))) tiers[nt++] = static_cast<CpuTier>(t);
  const CpuTier best = cpu_tier_best();
  const int ny = yardstick_count();
  std::printf("tiers:");
  for (int t = 0; t < nt; ++t) std::printf(" %s", cpu_tier_name(tiers[t]));
  std::printf(" (best %s); %d yardstick%s; %d repetitions, medians\n", cpu_tier_name(best), ny, ny == 1 ? "" : "s",
              reps);
  for (int k = 0; k < ny; ++k) std::printf("yardstick %s: %s\n", yardstick_label(k), yardstick_about(k));
  const char* ghz_env = std::getenv("KXPI_CPU_GHZ");
  const double ghz = ghz_env ? std::atof(ghz_env) : 0;
  if (ghz > 0)
    std::printf("floor: 2n log2 n - 2n flops at 9.6 flops/cycle, at %.3f GHz (KXPI_CPU_GHZ)\n", ghz);
  else
    std::printf("floor: 2n log2 n - 2n flops at 9.6 flops/cycle, in cycles (set KXPI_CPU_GHZ for times)\n");
  // Columns: the times of each tier and each yardstick in us, then each
  // tier's ratio to each yardstick.
  constexpr int kColumnsMax = CPU_TIER_COUNT + kYardsticksMax + CPU_TIER_COUNT * kYardsticksMax;
  char head[kColumnsMax][40];
  int width[kColumnsMax];
  int nc = 0;
  for (int t = 0; t < nt; ++t) std::snprintf(head[nc++], sizeof head[0], "%s us", cpu_tier_name(tiers[t]));
  for (int k = 0; k < ny; ++k) std::snprintf(head[nc++], sizeof head[0], "%s us", yardstick_label(k));
  for (int k = 0; k < ny; ++k)
    for (int t = 0; t < nt; ++t)
      std::snprintf(head[nc++], sizeof head[0], "%s/%s", cpu_tier_name(tiers[t]), yardstick_label(k));
  std::printf("%6s %8s", "n", "calls");
  for (int c = 0; c < nc; ++c) {
    width[c] = std::max(10, static_cast<int>(std::strlen(head[c])));
    column(head[c], width[c]);
  }
  std::printf(" %11s %10s", "floor kc/tr", "best/floor");
  for (int k = 0; k < ny; ++k) std::printf("  %s plan", yardstick_label(k));
  std::printf("\n");
  double tot_t[CPU_TIER_COUNT] = {}, tot_y[kYardsticksMax] = {}, tot_f = 0;
  for (const SizeCount& sc : kMix) {
    const int n = 1 << sc.lg;
    buf = static_cast<double*>(std::aligned_alloc(64, n * sizeof(double)));
    std::mt19937_64 rng(1);
    std::uniform_int_distribution<int> digit(0, 9999);
    for (int i = 0; i < n; ++i) buf[i] = digit(rng);
    for (int k = 0; k < ny; ++k) yardstick_setup(k, n);
    // Iterations for about 20 ms, from one warm-up pass on the best tier.
    kxpi_time(n, 3);
    const double t1 = kxpi_time(n, 10);
    const int iters = std::max(1, static_cast<int>(0.02 / t1));
    std::vector<double> tt[CPU_TIER_COUNT], ty[kYardsticksMax];
    for (int r = 0; r < reps; ++r) {
      for (int t = 0; t < nt; ++t) {
        cpu_tier_force(tiers[t]);
        tt[t].push_back(kxpi_time(n, iters));
      }
      cpu_tier_force(best);
      for (int k = 0; k < ny; ++k) ty[k].push_back(yardstick_time(k, n, iters));
    }
    double mt[CPU_TIER_COUNT], my[kYardsticksMax], mbest = 0;
    char cell[kColumnsMax][24];
    int c = 0;
    for (int t = 0; t < nt; ++t) {
      mt[t] = median(tt[t]);
      tot_t[t] += sc.calls * mt[t] / 2;
      if (tiers[t] == best) mbest = mt[t];
      std::snprintf(cell[c++], sizeof cell[0], "%.2f", mt[t] * 1e6);
    }
    for (int k = 0; k < ny; ++k) {
      my[k] = median(ty[k]);
      tot_y[k] += sc.calls * my[k] / 2;
      std::snprintf(cell[c++], sizeof cell[0], "%.2f", my[k] * 1e6);
    }
    for (int k = 0; k < ny; ++k)
      for (int t = 0; t < nt; ++t) std::snprintf(cell[c++], sizeof cell[0], "%.3f", mt[t] / my[k]);
    const double fc = floor_cycles(sc.lg);
    tot_f += sc.calls * fc;
    std::printf("2^%-4d %8ld", sc.lg, sc.calls);
    for (c = 0; c < nc; ++c) column(cell[c], width[c]);
    // A timed pair is two transforms.
    const double over = ghz > 0 ? (mbest / 2) * ghz * 1e9 / fc : 0.0;
    std::printf(" %11.2f %10.3f", fc * 1e-3, over);
    for (int k = 0; k < ny; ++k) std::printf("  %s", yardstick_plan(k));
    std::printf("\n");
    std::fflush(stdout);
    for (int k = 0; k < ny; ++k) yardstick_teardown(k);
    std::free(buf);
  }
  std::printf("weighted total:");
  for (int t = 0; t < nt; ++t) std::printf("%s %s %.1f ms", t ? "," : "", cpu_tier_name(tiers[t]), tot_t[t] * 1e3);
  for (int k = 0; k < ny; ++k) std::printf(", %s %.1f ms", yardstick_label(k), tot_y[k] * 1e3);
  for (int k = 0; k < ny; ++k)
    for (int t = 0; t < nt; ++t)
      std::printf("%s%s/%s %.3f", k == 0 && t == 0 ? "; ratio " : ", ", cpu_tier_name(tiers[t]), yardstick_label(k),
                  tot_t[t] / tot_y[k]);
  std::printf("\n");
  if (ghz > 0) {
    const double tf = tot_f / (ghz * 1e9);
    std::printf("floor: weighted total %.1f Mcycles, %.1f ms at %.3f GHz", tot_f * 1e-6, tf * 1e3, ghz);
    for (int t = 0; t < nt; ++t) std::printf(", %s %.2f x", cpu_tier_name(tiers[t]), tot_t[t] / tf);
    for (int k = 0; k < ny; ++k) std::printf(", %s %.2f x", yardstick_label(k), tot_y[k] / tf);
    std::printf("\n");
  } else {
    std::printf("floor: weighted total %.1f Mcycles (set KXPI_CPU_GHZ for ms and ratios)\n", tot_f * 1e-6);
  }
  return 0;
}
