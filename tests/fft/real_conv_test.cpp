// SPDX-License-Identifier: MIT
// The convolutions of fft/real_conv.h and their product passes.
//
// Each entry must give, on every tier the machine has, the doubles of the
// real_dft calls and the pointwise product it stands for: the product pass
// does the same operations on every value as the pair passes, folds and
// product it replaces, so they agree bit for bit (compared with ==).  A wrong
// twiddle, lane, mirror or sign is off by the size of the values.  Against the
// exact integer convolution the entries must round to it, and the passes are
// tried one by one against the separate passes of their own tier, with guards
// around both operands and the other operand read only.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "fft/cpu_tier.h"
#include "fft/fft.h"
#include "fft/fft_internal.h"
#include "fft/real_conv.h"
#include "tests/fft/fft_reference.h"
#include "tests/support/tiers.h"

namespace {

enum Kind { kMul, kMulSpectrum, kSquare };
const char* kind_name(Kind k) { return k == kMul ? "mul" : k == kMulSpectrum ? "mul_spectrum" : "square"; }

// x y rounded to a double, whatever the flags this file is built with (a
// user's -march may let the compiler fuse a product into a sum).
double product(double x, double y) {
  volatile double r = x * y;
  return r;
}

// w := w * o in the packed layout: elements 0 and 1 real, then (re, im)
// pairs, (pu - qv, qu + pv) with each product rounded before the sum.
void spectrum_mul(double* w, const double* o, int n) {
  w[0] *= o[0];
  w[1] *= o[1];
  for (int i = 2; i < n; i += 2) {
    const double p = w[i], q = w[i + 1], u = o[i], v = o[i + 1];
    w[i] = product(p, u) - product(q, v);
    w[i + 1] = product(q, u) + product(p, v);
  }
}

// Elements equal as doubles (a zero's sign aside); names the first that is not.
testing::AssertionResult same_doubles(const std::vector<double>& got, const std::vector<double>& want) {
  if (got.size() != want.size()) return testing::AssertionFailure() << "sizes " << got.size() << ", " << want.size();
  for (size_t i = 0; i < got.size(); ++i)
    if (!(got[i] == want[i]))
      return testing::AssertionFailure() << "element " << i << ": " << got[i] << ", want " << want[i];
  return testing::AssertionSuccess();
}

// The operands of a product: k random limbs below `base` right-aligned in n
// doubles, the rest zero (k = n/2 - 1, at least 1: the longest a product
// puts there).
std::vector<double> limbs_operand(int n, int base, std::mt19937_64& rng) {
  std::vector<double> v(n, 0.0);
  const int k = n / 2 - 1 > 1 ? n / 2 - 1 : 1;
  for (int i = n - k; i < n; ++i) v[i] = static_cast<double>(rng() % base);
  return v;
}

// The convolution by the calls each entry stands for.
std::vector<double> by_real_dft(Kind kind, std::vector<double> a, std::vector<double> b) {
  const int n = static_cast<int>(a.size());
  real_dft(n, 1, a.data());
  if (kind == kSquare) {
    spectrum_mul(a.data(), a.data(), n);
  } else {
    real_dft(n, 1, b.data());
    spectrum_mul(a.data(), b.data(), n);
  }
  real_dft(n, -1, a.data());
  return a;
}

// v with its first half [0, n/2) zero: the operands of the _upper entries.
std::vector<double> upper_half(std::vector<double> v) {
  std::fill(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), 0.0);
  return v;
}

// The convolution through the entry, with guards around both operands; s is
// the spectrum real_dft(n, 1, b) for mul_spectrum, checked to stay as it was.
// upper: the _upper entry, with NaN in the first half of a (and of b for
// mul), which it must take as zero.  Only mul and mul_spectrum have full-array
// entries (the program's wrapped and windowed products take them); square is
// run as an _upper one.
std::vector<double> by_entry(Kind kind, const std::vector<double>& a, const std::vector<double>& b,
                             bool upper) {
  const int n = static_cast<int>(a.size());
  EXPECT_TRUE(upper || kind != kSquare) << "no full-array entry";
  Guarded ga(a), gb(b);
  if (upper) {
    std::fill(ga.data(), ga.data() + n / 2, std::nan(""));
    if (kind == kMul) std::fill(gb.data(), gb.data() + n / 2, std::nan(""));
  }
  std::vector<double> s;
  switch (kind) {
    case kMul:
      (upper ? real_conv_mul_upper : real_conv_mul)(n, ga.data(), gb.data());
      break;
    case kMulSpectrum:
      real_dft(n, 1, gb.data());
      s = gb.block();
      (upper ? real_conv_mul_spectrum_upper : real_conv_mul_spectrum)(n, ga.data(), gb.data());
      EXPECT_TRUE(same_doubles(gb.block(), s)) << "the spectrum was written";
      break;
    case kSquare:
      real_conv_square_upper(n, ga.data());
      break;
  }
  EXPECT_TRUE(ga.guards_intact());
  EXPECT_TRUE(gb.guards_intact());
  return ga.block();
}

TEST(RealConv, EntriesGiveTheDoublesOfTheRealDftCalls) {
  // Every size up to 2^20: the ends alone (2), the middle alone (4), one pair
  // (8), restarts of the pair walks from 2^10 on, both halves of the portable
  // walk's side-by-side blocks.  Product operands and uniform doubles of
  // either sign, through the _upper entries with the first half zero (NaN in
  // the entry's copy), and mul and mul_spectrum also through their full-array
  // entries.
  const uint64_t seed = 0x636f6e76;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  on_every_tier([&] {
    std::mt19937_64 rng(seed);
    for (int n = 2; n <= 1 << 20; n *= 2) {
      for (int shape = 0; shape < 2; ++shape) {
        if (shape == 1 && n > 1 << 16) continue;
        const std::vector<double> a = shape == 0 ? limbs_operand(n, 100000, rng) : ref_random(n, rng);
        const std::vector<double> b = shape == 0 ? limbs_operand(n, 100000, rng) : ref_random(n, rng);
        for (Kind kind : {kMul, kMulSpectrum, kSquare}) {
          SCOPED_TRACE(testing::Message() << "n " << n << " " << kind_name(kind) << (shape == 0 ? " limbs" : " uniform"));
          if (kind != kSquare) {
            ASSERT_TRUE(same_doubles(by_entry(kind, a, b, false), by_real_dft(kind, a, b)));
          }
          const std::vector<double> au = upper_half(a), bu = upper_half(b);
          ASSERT_TRUE(same_doubles(by_entry(kind, au, bu, true), by_real_dft(kind, au, bu))) << "the _upper entry";
        }
      }
    }
  });
}

TEST(RealConv, EntriesRoundToTheExactCyclicConvolution) {
  // Limbs below 1000 on full arrays (mul, mul_spectrum) and on upper halves
  // (the _upper entries): every cyclic sum is exact in int64, and the values times 2/n
  // lie within 1/64 of it (at most 2^-31 off seen).
  const uint64_t seed = 0x636f6e77;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  on_every_tier([&] {
    std::mt19937_64 rng(seed);
    for (int n = 2; n <= 2048; n *= 2) {
      std::vector<double> full_a(n), full_b(n);
      for (double& x : full_a) x = static_cast<double>(rng() % 1000);
      for (double& x : full_b) x = static_cast<double>(rng() % 1000);
      // mul and mul_spectrum on the full arrays, then every kind through its
      // _upper entry.
      for (int entry = 0; entry < 5; ++entry) {
        const Kind kind = entry < 2 ? static_cast<Kind>(entry) : static_cast<Kind>(entry - 2);
        const bool upper = entry >= 2;
        SCOPED_TRACE(testing::Message() << "n " << n << " " << kind_name(kind) << (upper ? " upper" : ""));
        const std::vector<double> a = upper ? upper_half(full_a) : full_a, b = upper ? upper_half(full_b) : full_b;
        const std::vector<double>& other = kind == kSquare ? a : b;
        const std::vector<double> got = by_entry(kind, a, b, upper);
        double worst = 0;
        for (int j = 0; j < n; ++j) {
          int64_t c = 0;
          for (int i = 0; i < n; ++i) c += static_cast<int64_t>(a[i]) * static_cast<int64_t>(other[(j - i + n) % n]);
          worst = std::fmax(worst, std::fabs(got[j] * (2.0 / n) - static_cast<double>(c)));
        }
        ASSERT_LE(worst, 1.0 / 64);
      }
    }
  });
}

// The passes of one tier: the pair passes of real_dft and the product passes.
struct TierPasses {
  const char* name;
  void (*post)(int, double*);
  void (*pre)(int, double*);
  void (*mul)(int, double*, const double*);
  void (*mul_spectrum)(int, double*, const double*);
  void (*square)(int, double*);
};

// What the product pass replaces, on complex transforms a, b: real_dft's
// fold and forward pair pass on each, the product, real_dft's unfold and
// backward pair pass (the pair passes from n = 8 on).
void separate_passes(const TierPasses& t, Kind kind, double* a, double* b, int n) {
  auto forward = [&](double* x) {
    const double d = x[0] - x[1];
    x[0] += x[1];
    x[1] = d;
    if (n >= 8) t.post(n, x);
  };
  forward(a);
  if (kind == kMul) forward(b);
  spectrum_mul(a, kind == kSquare ? a : b, n);
  a[1] = 0.5 * (a[0] - a[1]);
  a[0] -= a[1];
  if (n >= 8) t.pre(n, a);
}

TEST(RealConv, ProductPassesAreTheSeparatePassesOfTheirTier) {
  std::vector<TierPasses> tiers = {{"portable", real_post_forward, real_pre_backward, real_conv_pass_mul,
                                    real_conv_pass_mul_spectrum, real_conv_pass_square}};
  if constexpr (cpu_tier_built(CPU_TIER_AVX2)) {
    if (cpu_tier_runs(CPU_TIER_AVX2))
      tiers.push_back({"avx2", real_post_forward_avx2, real_pre_backward_avx2, real_conv_pass_mul_avx2,
                       real_conv_pass_mul_spectrum_avx2, real_conv_pass_square_avx2});
  }
  if constexpr (cpu_tier_built(CPU_TIER_AVX512)) {
    if (cpu_tier_runs(CPU_TIER_AVX512))
      tiers.push_back({"avx512", real_post_forward_avx512, real_pre_backward_avx512, real_conv_pass_mul_avx512,
                       real_conv_pass_mul_spectrum_avx512, real_conv_pass_square_avx512});
  }
  const uint64_t seed = 0x636f6e78;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (const TierPasses& t : tiers) {
    for (int n = 2; n <= 1 << 16; n *= 2) {
      const std::vector<double> a = ref_random(n, rng), b = ref_random(n, rng);
      for (Kind kind : {kMul, kMulSpectrum, kSquare}) {
        SCOPED_TRACE(testing::Message() << t.name << " n " << n << " " << kind_name(kind));
        std::vector<double> want = a, other = b;
        separate_passes(t, kind, want.data(), other.data(), n);
        // For mul_spectrum, b stands for a packed spectrum as it is.
        Guarded ga(a), gb(b);
        const std::vector<double> b_in = gb.block();
        if (kind == kMul)
          t.mul(n, ga.data(), gb.data());
        else if (kind == kMulSpectrum)
          t.mul_spectrum(n, ga.data(), gb.data());
        else
          t.square(n, ga.data());
        ASSERT_TRUE(same_doubles(ga.block(), want));
        ASSERT_TRUE(same_doubles(gb.block(), b_in)) << "the other operand was written";
        ASSERT_TRUE(ga.guards_intact() && gb.guards_intact());
      }
    }
  }
}

}  // namespace
