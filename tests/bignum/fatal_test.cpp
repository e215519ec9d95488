// SPDX-License-Identifier: MIT
// fatal_exit and the two blocked products given their factors the wrong way
// round: the fixed message on standard output, exit status 1.  The death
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
