// SPDX-License-Identifier: MIT
// Accuracy table of real_dft against FFTW's double transforms, both measured
// against FFTW's quad-precision transforms (bench/fft/quad_reference.*).
//
// For each size n = 2^7 ... 2^19 doubles and each direction: random inputs
// uniform in [-1, 1) (fixed seed, printed), the error of every output double
// against the quad reference, and the relative rms error
//
//   err = sqrt(sum (got - exact)^2 / sum exact^2) / eps,   eps = 2^-53,
//
// summed over all outputs of all trials of the size: the rms error in units of
// eps times the rms of the exact output.  Forward: real_dft(n, +1) against
// FFTW's r2c; backward: real_dft(n, -1) of a random packed spectrum against
// FFTW's c2r of the same spectrum (bench/fft/quad_reference.cpp gives the
// mapping).  real_dft is measured on every code tier the build and the CPU
// have, portable first.  FFTW's double error is measured for each FFTW build
// the process has (bench/fft/fftw_builds.h: Debian's, and the full build
// where it was configured), and each tier's is given as a ratio to each
// ("avx2/debian").
//
// Usage: fft_accuracy [--measure]   (FFTW's double plans: FFTW_ESTIMATE by
// default, which is deterministic; --measure plans as the timing benchmarks do)

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/fft/fftw_builds.h"
#include "bench/fft/quad_reference.h"
#include "fft/fft.h"
#include "fft/cpu_tier.h"

namespace {

constexpr double kEps = 1.0 / 9007199254740992.0;  // 2^-53

// Sums of squared errors and of squared exact values over a size's trials.
struct Rms {
  long double err2 = 0, ref2 = 0;
  void add(const double* got, const long double* want, int n) {
    for (int i = 0; i < n; ++i) {
      const long double d = got[i] - want[i];
      err2 += d * d;
      ref2 += want[i] * want[i];
    }
  }
  double eps_units() const { return static_cast<double>(sqrtl(err2 / ref2)) / kEps; }
};

// FFTW's double r2c (forward) or c2r (backward) by build b, in real_dft's layout.
void fftw_real(const FftwBuild& b, int n, bool forward, const double* in, double* out, unsigned flags) {
  double* r = b.alloc_real(n);
  fftw_complex* c = b.alloc_complex(n / 2 + 1);
  fftw_plan p = forward ? b.plan_r2c(n, r, c, flags) : b.plan_c2r(n, c, r, flags);
  if (forward) {
    std::memcpy(r, in, n * sizeof(double));
    b.execute(p);
    out[0] = c[0][0];
    out[1] = c[n / 2][0];
    for (int k = 1; k < n / 2; ++k) {
      out[2 * k] = c[k][0];
      out[2 * k + 1] = -c[k][1];
    }
  } else {
    // Exact halvings, as in bench/fft/quad_reference.cpp.
    c[0][0] = 0.5 * in[0];
    c[0][1] = 0;
    c[n / 2][0] = 0.5 * in[1];
    c[n / 2][1] = 0;
    for (int k = 1; k < n / 2; ++k) {
      c[k][0] = 0.5 * in[2 * k];
      c[k][1] = -0.5 * in[2 * k + 1];
    }
    b.execute(p);
    std::memcpy(out, r, n * sizeof(double));
  }
  b.destroy_plan(p);
  b.free(c);
  b.free(r);
}

}  // namespace

int main(int argc, char** argv) {
  const bool measure = argc > 1 && std::strcmp(argv[1], "--measure") == 0;
  const unsigned flags = measure ? FFTW_MEASURE : FFTW_ESTIMATE;
  const uint64_t seed = 15;
  CpuTier tiers[CPU_TIER_COUNT];
  int nt = 0;
  for (int t = 0; t < CPU_TIER_COUNT; ++t)
    if (cpu_tier_runs(static_cast<CpuTier>(t))) tiers[nt++] = static_cast<CpuTier>(t);
  FftwBuild builds[kFftwBuildsMax];
  const int nb = fftw_builds_load(builds);
  std::printf("real_dft and FFTW (double, %s plans) against FFTW's quad-precision transforms\n",
              measure ? "FFTW_MEASURE" : "FFTW_ESTIMATE");
  for (int b = 0; b < nb; ++b) std::printf("FFTW %s: %s\n", builds[b].label, builds[b].about);
  std::printf("rms error / (eps * rms of the exact output), eps = 2^-53; inputs uniform in [-1, 1), "
              "seed %llu\n",
              static_cast<unsigned long long>(seed));
  std::printf("tiers:");
  for (int t = 0; t < nt; ++t) std::printf(" %s", cpu_tier_name(tiers[t]));
  std::printf("\n");
  // Columns: each tier's error, each build's, then each tier's over each build's.
  constexpr int kColumnsMax = CPU_TIER_COUNT + kFftwBuildsMax + CPU_TIER_COUNT * kFftwBuildsMax;
  char head[kColumnsMax][40];
  int width[kColumnsMax];
  int nc = 0;
  for (int t = 0; t < nt; ++t) std::snprintf(head[nc++], sizeof head[0], "%s", cpu_tier_name(tiers[t]));
  for (int b = 0; b < nb; ++b) std::snprintf(head[nc++], sizeof head[0], "FFTW %s", builds[b].label);
  for (int b = 0; b < nb; ++b)
    for (int t = 0; t < nt; ++t)
      std::snprintf(head[nc++], sizeof head[0], "%s/%s", cpu_tier_name(tiers[t]), builds[b].label);
  std::printf("%-4s %6s %6s", "dir", "n", "trials");
  for (int c = 0; c < nc; ++c) {
    width[c] = std::max(9, static_cast<int>(std::strlen(head[c])));
    std::printf(" %*s", width[c], head[c]);
  }
  std::printf("\n");
  // The sizes below 2^10 draw from a generator of their own (seed + 1), so
  // that the larger ones keep the inputs they have had since the table began.
  std::mt19937_64 rng(seed), rng_small(seed + 1);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  for (int forward = 1; forward >= 0; --forward) {
    for (int lg = 7; lg <= 19; ++lg) {
      const int n = 1 << lg;
      const int trials = lg <= 9 ? 64 : lg <= 13 ? 16 : lg <= 16 ? 4 : 2;
      std::mt19937_64& gen = lg <= 9 ? rng_small : rng;
      Rms kx[CPU_TIER_COUNT], fftw[kFftwBuildsMax];
      std::vector<double> x(n), a(n);
      std::vector<long double> want(n);
      for (int trial = 0; trial < trials; ++trial) {
        for (double& v : x) v = uni(gen);
        if (forward)
          quad_real_forward(n, x.data(), want.data());
        else
          quad_real_backward(n, x.data(), want.data());
        for (int t = 0; t < nt; ++t) {
          cpu_tier_force(tiers[t]);
          a = x;
          real_dft(n, forward ? 1 : -1, a.data());
          kx[t].add(a.data(), want.data(), n);
        }
        for (int b = 0; b < nb; ++b) {
          fftw_real(builds[b], n, forward, x.data(), a.data(), flags);
          fftw[b].add(a.data(), want.data(), n);
        }
      }
      double et[CPU_TIER_COUNT], eb[kFftwBuildsMax];
      for (int t = 0; t < nt; ++t) et[t] = kx[t].eps_units();
      for (int b = 0; b < nb; ++b) eb[b] = fftw[b].eps_units();
      std::printf("%-4s 2^%-4d %6d", forward ? "fwd" : "bwd", lg, trials);
      int c = 0;
      for (int t = 0; t < nt; ++t) std::printf(" %*.3f", width[c++], et[t]);
      for (int b = 0; b < nb; ++b) std::printf(" %*.3f", width[c++], eb[b]);
      for (int b = 0; b < nb; ++b)
        for (int t = 0; t < nt; ++t) std::printf(" %*.3f", width[c++], et[t] / eb[b]);
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  cpu_tier_force(cpu_tier_best());
  return 0;
}
