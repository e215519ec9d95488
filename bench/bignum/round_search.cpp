// SPDX-License-Identifier: MIT
// Search for the operands whose transform product comes nearest to the
// round-off check's limit: hill-climbing on the products' own doubles.
//
// For one product shape (exact or truncated limbs, a product or a square, s
// limbs a factor) and each code tier, the search starts from factors of all
// largest limbs (99999 or 9999), flips one limb at a time between that and 0,
// forms the convolution by the steps the products take (placement and
// fft/real_conv.h), and keeps a flip when the largest distance of a scaled
// value from its nearest integer grows.  It prints the distance
// reached and the zero limbs of the factors, which tests/bignum/margin_test.cpp
// keeps as fixtures at each limit bignum/bignum.h states.
//
//   round_search ITERATIONS [exact|trunc mul|square S [SEED]]
//
// With ITERATIONS alone it searches every shape of the stated limits.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "bignum/transform.h"
#include "fft/cpu_tier.h"
#include "fft/real_conv.h"

namespace {

struct Shape {
  bool exact;   // base 100000 (else 10000)
  bool square;  // one factor (else two of s limbs)
  int s;
};

// The largest |x - round(x)| over the product places of the convolution.
double distance(const Shape& sh, const std::vector<int32_t>& a, const std::vector<int32_t>& b,
                std::vector<double>& scratch) {
  const int N = transform_length(2 * sh.s + 1);
  double* work = scratch.data();
  double* op = work + N + SPECTRUM_PAD;
  transform_place32_upper(work, N, a.data(), sh.s);
  if (sh.square) {
    real_conv_square_upper(N, work);
  } else {
    transform_place32_upper(op, N, b.data(), sh.s);
    real_conv_mul_upper(N, work, op);
  }
  const double scale = 2.0 / N;
  double worst = 0;
  for (int i = N - 2 * sh.s - 1; i < N; ++i) {
    const double x = work[i] * scale;
    worst = std::fmax(worst, std::fabs(x - std::nearbyint(x)));
  }
  return worst;
}

void zeros_of(const char* name, const std::vector<int32_t>& v) {
  std::printf("  %s zeros:", name);
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == 0) std::printf(" %zu", i);
  std::printf("\n");
}

void search(const Shape& sh, CpuTier tier, long iterations, uint64_t seed) {
  cpu_tier_force(tier);
  std::mt19937_64 rng(seed);
  const int32_t top = sh.exact ? EXACT_MAX_LIMB : TRUNC_MAX_LIMB;
  std::vector<int32_t> a(sh.s, top), b(sh.square ? 0 : sh.s, top);
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  double best = distance(sh, a, b, scratch);
  const double start = best;
  for (long it = 0; it < iterations; ++it) {
    const bool in_b = !sh.square && (rng() & 1);
    std::vector<int32_t>& v = in_b ? b : a;
    const size_t i = rng() % (size_t)sh.s;
    if (i == 0) continue;  // the leading limb stays non-zero
    v[i] = v[i] == 0 ? top : 0;
    const double d = distance(sh, a, b, scratch);
    if (d > best)
      best = d;
    else
      v[i] = v[i] == 0 ? top : 0;
  }
  std::printf("%s %s s=%d tier=%s seed=%llu iterations=%ld: start %.4f, reached %.4f\n", sh.exact ? "exact" : "trunc",
              sh.square ? "square" : "mul", sh.s, cpu_tier_name(tier), (unsigned long long)seed, iterations, start,
              best);
  zeros_of("a", a);
  if (!sh.square) zeros_of("b", b);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: round_search ITERATIONS [exact|trunc mul|square S [SEED]]\n");
    return 2;
  }
  const long iterations = std::atol(argv[1]);
  std::vector<Shape> shapes;
  uint64_t seed = 0x6b78c01;
  if (argc == 2) {
    // The limits bignum/bignum.h states for any limbs.
    shapes = {{true, false, 16383}, {true, true, 16383}, {false, false, TRUNC_CAP}, {false, true, TRUNC_CAP}};
  } else {
    shapes = {{std::strcmp(argv[2], "exact") == 0, std::strcmp(argv[3], "square") == 0, std::atoi(argv[4])}};
    if (argc == 6) seed = std::strtoull(argv[5], nullptr, 0);
  }
  for (const Shape& sh : shapes)
    for (int t = 0; t < CPU_TIER_COUNT; ++t)
      if (cpu_tier_runs((CpuTier)t)) search(sh, (CpuTier)t, iterations, seed);
  std::printf("search done\n");
  return 0;
}
