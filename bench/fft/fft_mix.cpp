// SPDX-License-Identifier: MIT
// The program's transform mix: real_dft forward + backward at every size the
// products use, 2^7 ... 2^19 doubles, against a yardstick in the same run, and
// the total weighted by how often a whole run calls real_dft at each size.
//
// A whole run makes calls[s] real_dft calls of size s, forward and backward
// together (a product makes two or one forward and one backward).  One timed
// pair is a forward and a backward transform, so a call is priced at half a
// pair: weighted total = sum_s calls[s] * pair_time[s] / 2.  The ratio does not
// depend on that factor.
//
// Each size is timed `reps` times (default 9), alternating real_dft and the
// yardstick, each repetition about 20 ms; the medians are reported.  Where the
// CPU has a wide path, the portable path is timed in the same alternation.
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
  const char* yname = yardstick_name();
  std::printf("path: %s; yardstick: %s; %d repetitions, medians\n", cpu_tier_name(cpu_tier()),
              yname ? yname : "none", reps);
  const char* ghz_env = std::getenv("KXPI_CPU_GHZ");
  const double ghz = ghz_env ? std::atof(ghz_env) : 0;
  if (ghz > 0)
    std::printf("floor: 2n log2 n - 2n flops at 9.6 flops/cycle, at %.3f GHz (KXPI_CPU_GHZ)\n", ghz);
  else
    std::printf("floor: 2n log2 n - 2n flops at 9.6 flops/cycle, in cycles (set KXPI_CPU_GHZ for times)\n");
  std::printf("%6s %8s %12s %12s %12s %8s %8s %12s %10s\n", "n", "calls", "kxpi us", "portable us",
              "yardstick us", "ratio", "port/yd", "floor kc/tr", "kxpi/floor");
  double tot_k = 0, tot_p = 0, tot_y = 0, tot_f = 0;
  for (const SizeCount& sc : kMix) {
    const int n = 1 << sc.lg;
    buf = static_cast<double*>(std::aligned_alloc(64, n * sizeof(double)));
    std::mt19937_64 rng(1);
    std::uniform_int_distribution<int> digit(0, 9999);
    for (int i = 0; i < n; ++i) buf[i] = digit(rng);
    const bool have_y = yardstick_setup(n);
    // Iterations for about 20 ms, from one warm-up pass.
    kxpi_time(n, 3);
    const double t1 = kxpi_time(n, 10);
    const int iters = std::max(1, static_cast<int>(0.02 / t1));
    std::vector<double> tk, tp, ty;
    for (int r = 0; r < reps; ++r) {
      tk.push_back(kxpi_time(n, iters));
      if (wide) {
        cpu_tier_force(CPU_TIER_PORTABLE);
        tp.push_back(kxpi_time(n, iters));
        cpu_tier_force(cpu_tier_best());
      }
      if (have_y) ty.push_back(yardstick_time(n, iters));
    }
    const double mk = median(tk), mp = wide ? median(tp) : mk, my = have_y ? median(ty) : 0;
    tot_k += sc.calls * mk / 2;
    tot_p += sc.calls * mp / 2;
    tot_y += sc.calls * my / 2;
    const double fc = floor_cycles(sc.lg);
    tot_f += sc.calls * fc;
    // A timed pair is two transforms.
    const double over = ghz > 0 ? (mk / 2) * ghz * 1e9 / fc : 0.0;
    std::printf("2^%-4d %8ld %12.2f %12.2f %12.2f %8.3f %8.3f %12.2f %10.3f\n", sc.lg, sc.calls, mk * 1e6,
                mp * 1e6, my * 1e6, have_y ? mk / my : 0.0, have_y ? mp / my : 0.0, fc * 1e-3, over);
    yardstick_teardown();
    std::free(buf);
  }
  std::printf("weighted total: kxpi %.1f ms, portable %.1f ms, yardstick %.1f ms; "
              "ratio kxpi/yardstick %.3f, portable/yardstick %.3f\n",
              tot_k * 1e3, tot_p * 1e3, tot_y * 1e3, tot_y > 0 ? tot_k / tot_y : 0.0,
              tot_y > 0 ? tot_p / tot_y : 0.0);
  if (ghz > 0) {
    const double tf = tot_f / (ghz * 1e9);
    std::printf("floor: weighted total %.1f Mcycles, %.1f ms at %.3f GHz; kxpi %.2f x floor, portable %.2f x, "
                "yardstick %.2f x\n",
                tot_f * 1e-6, tf * 1e3, ghz, tot_k / tf, tot_p / tf, tot_y / tf);
  } else {
    std::printf("floor: weighted total %.1f Mcycles (set KXPI_CPU_GHZ for ms and ratios)\n", tot_f * 1e-6);
  }
  return 0;
}
