// SPDX-License-Identifier: MIT
// The mix benchmark's yardsticks: FFTW's r2c then c2r, out of place, one
// thread, by each FFTW build the process has (bench/fft/fftw_builds.h:
// Debian's, and the full build where it was configured).  Plans are made
// with FFTW_MEASURE before any timing (FFTW_ESTIMATE when KXPI_BENCH_SMOKE is
// set, for the smoke run; the description says which).  Benchmark only.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench/fft/fftw_builds.h"
#include "bench/fft/mix_yardstick.h"

namespace {

// One build's buffers and plans for the size being timed.
struct Yardstick {
  double* in;
  fftw_complex* spectrum;
  fftw_plan fwd, bwd;
  char sets[96];
  char about[640];
};

static_assert(kFftwBuildsMax <= kYardsticksMax);

FftwBuild builds[kFftwBuildsMax];
Yardstick ys[kFftwBuildsMax];
int count = -1;

bool smoke() { return std::getenv("KXPI_BENCH_SMOKE") != nullptr; }

}  // namespace

int yardstick_count() {
  if (count < 0) {
    count = fftw_builds_load(builds);
    for (int k = 0; k < count; ++k)
      std::snprintf(ys[k].about, sizeof ys[k].about, "FFTW r2c+c2r (%s, 1 thread), %s",
                    smoke() ? "ESTIMATE" : "MEASURE", builds[k].about);
  }
  return count;
}

const char* yardstick_label(int k) { return builds[k].label; }
const char* yardstick_about(int k) { return ys[k].about; }
const char* yardstick_plan(int k) { return ys[k].sets; }

void yardstick_setup(int k, int n) {
  const FftwBuild& b = builds[k];
  Yardstick& y = ys[k];
  y.in = b.alloc_real(n);
  y.spectrum = b.alloc_complex(n / 2 + 1);
  const unsigned flags = smoke() ? FFTW_ESTIMATE : FFTW_MEASURE;
  y.fwd = b.plan_r2c(n, y.in, y.spectrum, flags);
  y.bwd = b.plan_c2r(n, y.spectrum, y.in, flags);
  const fftw_plan both[2] = {y.fwd, y.bwd};
  fftw_plan_sets(b, both, 2, y.sets, sizeof y.sets);
  std::mt19937_64 rng(1);
  std::uniform_int_distribution<int> digit(0, 9999);
  for (int i = 0; i < n; ++i) y.in[i] = digit(rng);  // after planning, which overwrites
}

double yardstick_time(int k, int n, int iters) {
  const FftwBuild& b = builds[k];
  Yardstick& y = ys[k];
  const double scale = 1.0 / n;
  const auto t0 = std::chrono::steady_clock::now();
  for (int it = 0; it < iters; ++it) {
    b.execute(y.fwd);
    b.execute(y.bwd);
    for (int i = 0; i < n; ++i) y.in[i] *= scale;
  }
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count() / iters;
}

void yardstick_teardown(int k) {
  const FftwBuild& b = builds[k];
  Yardstick& y = ys[k];
  b.destroy_plan(y.fwd);
  b.destroy_plan(y.bwd);
  b.free(y.spectrum);
  b.free(y.in);
}
