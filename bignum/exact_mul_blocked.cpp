// SPDX-License-Identifier: MIT
// Blocked exact product: the shorter factor b is transformed once at length N
// and the longer factor a is cut into blocks of N/2 - 1 limbs, tail first.
//
// The loop over the blocks is bignum/block_loop.h's, which the truncated
// blocked product shares.
//
// b's spectrum is formed here; the blocks run in exact_mul_blocks_against
// below, which the products that share a spectrum (bignum/exact_mul_kept.cpp)
// also call with a kept one.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/block_loop.h"
#include "bignum/fatal.h"
#include "bignum/transform.h"
#include "fft/fft.h"
#include "fft/real_conv.h"

void exact_mul_fft_blocked(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch, int N) {
  const int la = a[0], lb = b[0];
  if (lb > la) fatal_exit("error04\n");
  assert(lb >= 1 && N >= 2 * lb + 1 && (N & (N - 1)) == 0);
  double* op = scratch + N + SPECTRUM_PAD;
  transform_place32_upper(op, N, b + 1, lb);
  real_dft_upper(N, op);
  exact_mul_blocks_against(a, la, nullptr, lb, op, dst, scratch, N);
}

// ---- blocks of a against a spectrum ----
//
// Each block's spectrum is formed from a's limbs, or copied from the kept ones.

void exact_mul_blocks_against(const ExactNum* a, int la, const double* kept, int lb, const double* spectrum,
                              ExactNum* dst, double* scratch, int N) {
  const int n = la + lb;
  assert((a == nullptr) != (kept == nullptr) && (a == nullptr || a[0] == la));
  assert(lb >= 1 && la >= 1 && lb <= N / 2 - 1 && (N & (N - 1)) == 0);
  assert((2 * (N + SPECTRUM_PAD)) * sizeof(double) + (n + 1 + lb) * sizeof(int32_t) <=
         FFT_SCRATCH_DOUBLES * sizeof(double));
  int32_t* acc = reinterpret_cast<int32_t*>(scratch + 2 * (N + SPECTRUM_PAD));
  const auto form = [a, &kept, spectrum, N](double* work, int rem, int blk) {
    if (kept == nullptr) {
      transform_place32_upper(work, N, a + 1 + rem, blk);
      real_conv_mul_spectrum_upper(N, work, spectrum);
    } else {
      std::memcpy(work, kept, sizeof(double) * N);
      kept += N + SPECTRUM_PAD;
      transform_mul_pointwise(work, spectrum, N);
      real_dft(N, -1, work);
    }
  };
  block_loop(la, lb, N, scratch, acc, acc + n + 1, form, exact_round_run_acc, exact_round_run);

  if (acc[1] == 0) {
    std::memcpy(dst + 1, acc + 2, sizeof(int32_t) * (n - 1));
    dst[0] = n - 1;
  } else {
    std::memcpy(dst + 1, acc + 1, sizeof(int32_t) * n);
    dst[0] = n;
  }
}
