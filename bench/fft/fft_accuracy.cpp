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
// mapping).  real_dft is measured on every code path the machine has: the
// portable one and, where the CPU has AVX2 and FMA, the wide one.  FFTW's
// double error is measured for each FFTW build the process has
// (bench/fft/fftw_builds.h: Debian's, and the full build where it was
// configured), and real_dft's is given as a ratio to each.
//
// Usage: fft_accuracy [--measure]   (FFTW's double plans: FFTW_ESTIMATE by
// default, which is deterministic; --measure plans as the timing benchmarks do)

#include <fftw3.h>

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

// The one place that picks real_dft's code tier: portable = true runs the
// portable tier, false the machine's best.  Returns whether the tier asked
// for runs (a wide one only where the CPU has it).
bool select_path(bool portable) {
  cpu_tier_force(portable ? CPU_TIER_PORTABLE : cpu_tier_best());
  return portable || cpu_tier() != CPU_TIER_PORTABLE;
}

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
  const bool have_wide = select_path(false);
  FftwBuild builds[kFftwBuildsMax];
  const int nb = fftw_builds_load(builds);
  std::printf("real_dft and FFTW (double, %s plans) against FFTW's quad-precision transforms\n",
              measure ? "FFTW_MEASURE" : "FFTW_ESTIMATE");
  for (int b = 0; b < nb; ++b) std::printf("FFTW %s: %s\n", builds[b].label, builds[b].about);
  std::printf("rms error / (eps * rms of the exact output), eps = 2^-53; inputs uniform in [-1, 1), "
              "seed %llu\n",
              static_cast<unsigned long long>(seed));
  std::printf("paths: portable%s\n", have_wide ? ", wide (AVX2+FMA)" : " (no wide path on this CPU)");
  std::printf("%-4s %6s %6s %9s %9s", "dir", "n", "trials", "portable", "wide");
  for (int b = 0; b < nb; ++b) {
    char head[3][32];
    std::snprintf(head[0], sizeof head[0], "FFTW %s", builds[b].label);
    std::snprintf(head[1], sizeof head[1], "port/%s", builds[b].label);
    std::snprintf(head[2], sizeof head[2], "wide/%s", builds[b].label);
    std::printf(" %11s %11s %11s", head[0], head[1], head[2]);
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
      Rms port, wide, fftw[kFftwBuildsMax];
      std::vector<double> x(n), a(n);
      std::vector<long double> want(n);
      for (int t = 0; t < trials; ++t) {
        for (double& v : x) v = uni(gen);
        if (forward)
          quad_real_forward(n, x.data(), want.data());
        else
          quad_real_backward(n, x.data(), want.data());
        for (int path = 0; path < (have_wide ? 2 : 1); ++path) {
          select_path(path == 0);
          a = x;
          real_dft(n, forward ? 1 : -1, a.data());
          (path == 0 ? port : wide).add(a.data(), want.data(), n);
        }
        select_path(false);
        for (int b = 0; b < nb; ++b) {
          fftw_real(builds[b], n, forward, x.data(), a.data(), flags);
          fftw[b].add(a.data(), want.data(), n);
        }
      }
      const double ep = port.eps_units(), ew = have_wide ? wide.eps_units() : 0.0;
      std::printf("%-4s 2^%-4d %6d %9.3f", forward ? "fwd" : "bwd", lg, trials, ep);
      if (have_wide)
        std::printf(" %9.3f", ew);
      else
        std::printf(" %9s", "-");
      for (int b = 0; b < nb; ++b) {
        const double ef = fftw[b].eps_units();
        std::printf(" %11.3f %11.3f", ef, ep / ef);
        if (have_wide)
          std::printf(" %11.3f", ew / ef);
        else
          std::printf(" %11s", "-");
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  return 0;
}
