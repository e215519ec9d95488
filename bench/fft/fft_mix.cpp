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
// Each size is timed `reps` times (default 9), alternating real_dft and the
// yardsticks, each repetition about 20 ms; the medians are reported.  Where
// the CPU has a wide path, the portable path is timed in the same
// alternation.  Each yardstick's column "plan" names the SIMD sets of the
// codelets its plans for the size run.
//
// The floor of a size: a transform of n doubles counted as 2 n log2(n) - 2 n
// flops, run at 60% of two 256-bit fused multiply-adds a cycle (0.6 * 2 * 4 *
// 2 = 9.6 flops a cycle).  It is printed in cycles per transform (one call,
// half a timed pair), since the clock rate is not known portably; with the
// rate in KXPI_CPU_GHZ (e.g. KXPI_CPU_GHZ=3.7) each size also gets its time
// over the floor, and the weighted total the floor in ms.
//
// Usage: [KXPI_CPU_GHZ=rate] fft_mix [reps]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const bool wide = cpu_tier() != CPU_TIER_PORTABLE;
  const int ny = yardstick_count();
  std::printf("path: %s; %d yardstick%s; %d repetitions, medians\n", cpu_tier_name(cpu_tier()), ny,
              ny == 1 ? "" : "s", reps);
  for (int k = 0; k < ny; ++k) std::printf("yardstick %s: %s\n", yardstick_label(k), yardstick_about(k));
  const char* ghz_env = std::getenv("KXPI_CPU_GHZ");
  const double ghz = ghz_env ? std::atof(ghz_env) : 0;
  if (ghz > 0)
    std::printf("floor: 2n log2 n - 2n flops at 9.6 flops/cycle, at %.3f GHz (KXPI_CPU_GHZ)\n", ghz);
  else
    std::printf("floor: 2n log2 n - 2n flops at 9.6 flops/cycle, in cycles (set KXPI_CPU_GHZ for times)\n");
  std::printf("%6s %8s %10s %11s", "n", "calls", "kxpi us", "portable us");
  for (int k = 0; k < ny; ++k) {
    char head[3][32];
    std::snprintf(head[0], sizeof head[0], "%s us", yardstick_label(k));
    std::snprintf(head[1], sizeof head[1], "kx/%s", yardstick_label(k));
    std::snprintf(head[2], sizeof head[2], "port/%s", yardstick_label(k));
    std::printf(" %10s %11s %11s", head[0], head[1], head[2]);
  }
  std::printf(" %11s %10s", "floor kc/tr", "kxpi/floor");
  for (int k = 0; k < ny; ++k) std::printf("  %s plan", yardstick_label(k));
  std::printf("\n");
  double tot_k = 0, tot_p = 0, tot_f = 0, tot_y[kYardsticksMax] = {};
  for (const SizeCount& sc : kMix) {
    const int n = 1 << sc.lg;
    buf = static_cast<double*>(std::aligned_alloc(64, n * sizeof(double)));
    std::mt19937_64 rng(1);
    std::uniform_int_distribution<int> digit(0, 9999);
    for (int i = 0; i < n; ++i) buf[i] = digit(rng);
    for (int k = 0; k < ny; ++k) yardstick_setup(k, n);
    // Iterations for about 20 ms, from one warm-up pass.
    kxpi_time(n, 3);
    const double t1 = kxpi_time(n, 10);
    const int iters = std::max(1, static_cast<int>(0.02 / t1));
    std::vector<double> tk, tp, ty[kYardsticksMax];
    for (int r = 0; r < reps; ++r) {
      tk.push_back(kxpi_time(n, iters));
      if (wide) {
        cpu_tier_force(CPU_TIER_PORTABLE);
        tp.push_back(kxpi_time(n, iters));
        cpu_tier_force(cpu_tier_best());
      }
      for (int k = 0; k < ny; ++k) ty[k].push_back(yardstick_time(k, n, iters));
    }
    const double mk = median(tk), mp = wide ? median(tp) : mk;
    tot_k += sc.calls * mk / 2;
    tot_p += sc.calls * mp / 2;
    const double fc = floor_cycles(sc.lg);
    tot_f += sc.calls * fc;
    std::printf("2^%-4d %8ld %10.2f %11.2f", sc.lg, sc.calls, mk * 1e6, mp * 1e6);
    for (int k = 0; k < ny; ++k) {
      const double my = median(ty[k]);
      tot_y[k] += sc.calls * my / 2;
      std::printf(" %10.2f %11.3f %11.3f", my * 1e6, mk / my, mp / my);
    }
    // A timed pair is two transforms.
    const double over = ghz > 0 ? (mk / 2) * ghz * 1e9 / fc : 0.0;
    std::printf(" %11.2f %10.3f", fc * 1e-3, over);
    for (int k = 0; k < ny; ++k) std::printf("  %s", yardstick_plan(k));
    std::printf("\n");
    std::fflush(stdout);
    for (int k = 0; k < ny; ++k) yardstick_teardown(k);
    std::free(buf);
  }
  std::printf("weighted total: kxpi %.1f ms, portable %.1f ms", tot_k * 1e3, tot_p * 1e3);
  for (int k = 0; k < ny; ++k) std::printf(", %s %.1f ms", yardstick_label(k), tot_y[k] * 1e3);
  for (int k = 0; k < ny; ++k)
    std::printf("%skxpi/%s %.3f, portable/%s %.3f", k == 0 ? "; ratio " : ", ", yardstick_label(k),
                tot_k / tot_y[k], yardstick_label(k), tot_p / tot_y[k]);
  std::printf("\n");
  if (ghz > 0) {
    const double tf = tot_f / (ghz * 1e9);
    std::printf("floor: weighted total %.1f Mcycles, %.1f ms at %.3f GHz; kxpi %.2f x floor, portable %.2f x",
                tot_f * 1e-6, tf * 1e3, ghz, tot_k / tf, tot_p / tf);
    for (int k = 0; k < ny; ++k) std::printf(", %s %.2f x", yardstick_label(k), tot_y[k] / tf);
    std::printf("\n");
  } else {
    std::printf("floor: weighted total %.1f Mcycles (set KXPI_CPU_GHZ for ms and ratios)\n", tot_f * 1e-6);
  }
  return 0;
}
