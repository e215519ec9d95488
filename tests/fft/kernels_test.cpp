// SPDX-License-Identifier: MIT
// Fixed-size kernels against the plain and shifted transforms in bit-reversed
// order, and the 4- and 2-point transforms in natural order.

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "fft/fft_internal.h"
#include "tests/fft/fft_reference.h"

namespace {

// Runs each fixed-size routine in place on a copy of known input and compares it with the
// long-double reference, or with values worked out by hand. The 16- and 8-point kernels leave
// bit-reversed order, so their reference is reordered first, while the 4- and 2-point transforms
// are compared directly. Random inputs are held to a rounding bound that scales with the sum of
// the input's magnitudes, and inputs with simple answers are mostly compared exactly.
constexpr double kEps = DBL_EPSILON;

struct KernelCase {
  const char* name;
  void (*fn)(double*);
  int m;      // complex points
  int shift;  // 0 plain, 1 shifted
};

// Each shift must match its kernel, because it selects the reference transform and also which rows
// the unit-at-zero test below runs.
const KernelCase kKernels[] = {
    {"kernel16_plain", cfft_kernel16_plain, 16, 0},
    {"kernel16_shifted", cfft_kernel16_shifted, 16, 1},
    {"kernel8_plain", cfft_kernel8_plain, 8, 0},
    {"kernel8_shifted", cfft_kernel8_shifted, 8, 1},
};

TEST(Kernels, MatchTransformInBitReversedOrder) {
  const uint64_t seed = 1001;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (const KernelCase& c : kKernels) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<double>> inputs;
    for (int rep = 0; rep < 50; ++rep) inputs.push_back(ref_random(2 * c.m, rng));
    // An impulse sends a single input double through the kernel, so a wrong index, sign or factor
    // is not hidden among other terms.
    for (int p = 0; p < 2 * c.m; ++p) {  // unit impulses, real and imaginary
      std::vector<double> e(2 * c.m, 0.0);
      e[p] = 1;
      inputs.push_back(e);
    }
    // A constant block makes the plain transform cancel to zero everywhere but at output 0, from
    // large terms.
    inputs.push_back(std::vector<double>(2 * c.m, 9999.0));
    for (const std::vector<double>& x : inputs) {
      const std::vector<long double> want = ref_bitrev_order(ref_cdft(x.data(), c.m, +1, c.shift));
      Guarded g(x);
      c.fn(g.data());
      ASSERT_TRUE(g.guards_intact());
      // Four levels at most, each adding a rounding relative to the block sum.
      ASSERT_LE(ref_max_err(g.data(), want), 2 * ref_log2(c.m) * kEps * ref_sum_abs(x.data(), 2 * c.m));
    }
  }
}

TEST(Kernels, Kernel8PlainOfOnesAndOfUnitAtOne) {
  double a[16];
  for (double& v : a) v = 0;
  for (int k = 0; k < 8; ++k) a[2 * k] = 1;
  cfft_kernel8_plain(a);
  // Output 0 is the plain sum, 8, and index 0 reverses to itself. The other outputs are sums of
  // opposite roots, which must cancel exactly.
  EXPECT_EQ(a[0], 8);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(a[i], 0) << i;

  // b[2] is the real part of point 1, so output j is the root e^{2 pi i j/8} itself.
  double b[16] = {0, 0, 1, 0};
  cfft_kernel8_plain(b);
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int j = 0; j < 8; ++j) {
    // Output j lies at its reversed index: j = 1 is found at p = 4, so b[8] and b[9] both hold
    // about 0.7071.
    const int p = static_cast<int>(ref_rev(j, 3));
    EXPECT_NEAR(b[2 * p], static_cast<double>(cosl(2 * pi * j / 8)), kEps) << j;
    EXPECT_NEAR(b[2 * p + 1], static_cast<double>(sinl(2 * pi * j / 8)), kEps) << j;
  }
}

TEST(Kernels, ShiftedOfUnitAtZeroIsAllOnes) {
  for (const KernelCase& c : kKernels) {
    // With only point 0 set, the shift has no effect on the exponent, which is 0 for every j. All
    // outputs are 1, so their order does not matter here.
    if (c.shift == 0) continue;
    std::vector<double> a(2 * c.m, 0.0);
    a[0] = 1;
    c.fn(a.data());
    for (int j = 0; j < c.m; ++j) {
      EXPECT_EQ(a[2 * j], 1) << c.name << " " << j;
      EXPECT_EQ(a[2 * j + 1], 0) << c.name << " " << j;
    }
  }
}

TEST(Kernels, SmallTransformsInNaturalOrder) {
  const uint64_t seed = 1002;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int rep = 0; rep < 50; ++rep) {
    const std::vector<double> x4 = ref_random(8, rng);
    for (int sign : {+1, -1}) {
      Guarded g(x4);
      (sign > 0 ? cfft_dft4_forward : cfft_dft4_backward)(g.data());
      ASSERT_TRUE(g.guards_intact());
      ASSERT_LE(ref_max_err(g.data(), ref_cdft(x4.data(), 4, sign, 0)), 2 * kEps * ref_sum_abs(x4.data(), 8));
    }
    const std::vector<double> x2 = ref_random(4, rng);
    Guarded g(x2);
    // One direction is enough, as the two-point roots are 1 and -1 under either sign.
    cfft_dft2(g.data());
    ASSERT_TRUE(g.guards_intact());
    ASSERT_LE(ref_max_err(g.data(), ref_cdft(x2.data(), 2, +1, 0)), kEps * ref_sum_abs(x2.data(), 4));
  }
}

TEST(Kernels, Dft4ForwardThenBackwardTimesFour) {
  // Small integers: exact.
  double a[8] = {1, -2, 3, 5, -7, 11, 13, -17};
  // Keeps the input, which the two calls overwrite. The forward outputs have real parts 10, -14,
  // -22 and 30; the backward pass sums them into a[0] = 4 = 4 * 1.
  const double x[8] = {1, -2, 3, 5, -7, 11, 13, -17};
  cfft_dft4_forward(a);
  cfft_dft4_backward(a);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], 4 * x[i]) << i;
}

}  // namespace
