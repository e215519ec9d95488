// SPDX-License-Identifier: MIT
// fatal_exit, the two blocked products given their factors the wrong way
// round and the reciprocal of a divisor it cannot invert: the fixed message on
// standard output, exit status 1.  The death
// statement points standard output at the standard error that the test reads.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "bignum/bignum_internal.h"
#include "bignum/fatal.h"

namespace {

void stdout_to_stderr() {
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

TEST(FatalExitDeathTest, PrintsTheMessageOnStdoutAndExitsWithOne) {
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        fatal_exit("file open error!\n");
      },
      testing::ExitedWithCode(1), "^file open error!\n$");
}

TEST(FatalExitDeathTest, MessageGoesToStdoutNotStderr) {
  // With standard output sent elsewhere the captured standard error stays empty.
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
        fatal_exit("error01\n");
      },
      testing::ExitedWithCode(1), "^$");
}

TEST(BlockedProductDeathTest, ExactFactorsSwappedIsError04) {
  static std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  const int32_t a[4] = {3, 1, 2, 3};
  const int32_t b[6] = {5, 1, 2, 3, 4, 5};
  int32_t dst[10];
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        exact_mul_fft_blocked(a, b, dst, scratch.data(), 16);
      },
      testing::ExitedWithCode(1), "^error04\n$");
}

TEST(BlockedProductDeathTest, TruncFactorsSwappedIsError03) {
  static std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  int16_t a[5] = {0, 0, 1, 2, 3};
  int16_t b[7] = {0, 0, 1, 2, 3, 4, 5};
  trunc_len_set(a, 3);
  trunc_len_set(b, 5);
  int16_t dst[12];
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        trunc_mul_fft_blocked(a, b, dst, 3, 5, 8, scratch.data(), 16);
      },
      testing::ExitedWithCode(1), "^error03\n$");
}

TEST(ReciprocalDeathTest, ExactOneLimbStartIsError06) {
  // d led by these four limbs has 1/D exactly one limb followed by zeros, where
  // the first Newton step would drop a borrow: every build stops with error06.
  static std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  const int16_t leads[][4] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {1, 2500, 0, 0}, {16, 0, 0, 0}, {5000, 0, 0, 0}};
  for (const auto& lead : leads) {
    int16_t d[22] = {0, 0, lead[0], lead[1], lead[2], lead[3], 1234, 5678};
    int16_t x[22], t[22];
    trunc_len_set(d, 20);
    EXPECT_EXIT(
        {
          stdout_to_stderr();
          trunc_reciprocal(d, x, t, 20, scratch.data());
        },
        testing::ExitedWithCode(1), "^error06\n$")
        << "d led by " << lead[0] << " " << lead[1] << " " << lead[2] << " " << lead[3];
  }
}

TEST(ReciprocalDeathTest, NeighboursOfTheExactStartsAreInverted) {
  // One unit away in the fourth limb, or a factor other than 2 and 5 (3 0 0 0),
  // the reciprocal runs: d x is within a few units of 1 at 20 limbs.
  static std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  const int16_t leads[][4] = {{1, 0, 0, 1}, {1, 9999, 9999, 9999}, {3, 0, 0, 0}, {1, 2500, 0, 1}};
  for (const auto& lead : leads) {
    int16_t d[24] = {0, 0, lead[0], lead[1], lead[2], lead[3]};
    for (int k = 6; k < 22; ++k) d[k] = 0;
    int16_t x[24], t[24], p[48];
    trunc_len_set(d, 1);
    trunc_reciprocal(d, x, t, 20, scratch.data());
    // d x as 40 limbs: 0.9999... or 1.0000... to within 10000 units of limb 20.
    trunc_mul(d, x, p, 20, 20, 40, scratch.data(), TRUNC_CAP);
    const int32_t L = trunc_len_get(p);
    int16_t* q = p + 2;
    bool near_one = false;
    if (L == 0) {  // 0.9999 9999 ... down to limb 19 at least
      near_one = true;
      for (int k = 0; k < 18; ++k) near_one = near_one && q[k] == 9999;
    } else if (L == 1) {  // 1.0000 0000 ...
      near_one = q[0] == 1;
      for (int k = 1; k < 19; ++k) near_one = near_one && q[k] == 0;
    }
    EXPECT_TRUE(near_one) << "d led by " << lead[0] << " " << lead[1] << " " << lead[2] << " " << lead[3]
                          << ": L " << L << ", limbs " << q[0] << " " << q[1] << " " << q[2];
  }
}

TEST(BlockedProductDeathTest, EqualCountsAreAccepted) {
  // la = lb is the right way round: no exit, the exact product.
  static std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  const int32_t a[3] = {2, 12, 34567};
  int32_t dst[6];
  exact_mul_fft_blocked(a, a, dst, scratch.data(), 8);
  // 1234567^2 = 1524155677489 = 152 41556 77489
  EXPECT_EQ(dst[0], 3);
  EXPECT_EQ(dst[1], 152);
  EXPECT_EQ(dst[2], 41556);
  EXPECT_EQ(dst[3], 77489);
}

}  // namespace
