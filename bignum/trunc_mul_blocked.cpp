// SPDX-License-Identifier: MIT
// Blocked truncated product: b (lb limbs) is transformed once at length N and
// the first la limbs of a are cut into blocks of N/2 - 1 limbs, tail first.
//
// All la + lb places are formed with a full carry in a 16-bit accumulator
// (from double 2 (N + SPECTRUM_PAD) of the scratch, place k in word k) by the block loop
// the exact blocked product runs too (bignum/block_loop.h), then the leading
// lc limbs are copied out: a truncation of the exact product of the used limbs.
//
// b's spectrum is formed here; the blocks run in trunc_mul_blocks_against
// below, which the products that share a spectrum (bignum/trunc_mul_kept.cpp)
// also call with a kept one.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/block_loop.h"
#include "bignum/fatal.h"
#include "bignum/transform.h"
#include "fft/fft.h"
#include "fft/real_conv.h"

void trunc_mul_fft_blocked(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                           double* scratch, int N) {
  if (la < lb) fatal_exit("error03\n");
  assert(lb >= 1 && lc >= 1 && lc <= la + lb && N >= 2 * lb + 1 && (N & (N - 1)) == 0);
  double* op = scratch + N + SPECTRUM_PAD;
  transform_place16_upper(op, N, trunc_limbs_at(b) + 1, lb);
  real_dft_upper(N, op);
  trunc_mul_blocks_against(a, trunc_len_get(b), op, dst, la, lb, lc, scratch, N);
}

// ---- blocks of a against a spectrum ----
//
// The loop of trunc_mul_fft_blocked, with b already transformed.

void trunc_mul_blocks_against(const TruncNum* a, int32_t len_b, const double* spectrum, TruncNum* dst, int la,
                              int lb, int lc, double* scratch, int N) {
  const int n = la + lb;
  assert(lb >= 1 && la >= 1 && lb <= N / 2 - 1 && lc >= 1 && lc <= n && (N & (N - 1)) == 0);
  assert((2 * (N + SPECTRUM_PAD)) * sizeof(double) + (n + 1 + lb) * sizeof(int16_t) <=
         FFT_SCRATCH_DOUBLES * sizeof(double));
  const int32_t len = trunc_len_get(a) + len_b;
  int16_t* acc = reinterpret_cast<int16_t*>(scratch + 2 * (N + SPECTRUM_PAD));
  const auto form = [a, spectrum, N](double* work, int rem, int blk) {
    transform_place16_upper(work, N, trunc_limbs_at(a) + 1 + rem, blk);
    real_conv_mul_spectrum_upper(N, work, spectrum);
  };
  block_loop(la, lb, N, scratch, acc, acc + n + 1, form, trunc_round_run_acc, trunc_round_run);

  // With lc = la + lb and a zero leading place only lc - 1 limbs exist.
  TruncNum* out = trunc_limbs_at(dst);
  if (acc[1] == 0) {
    std::memcpy(out + 1, acc + 2, sizeof(int16_t) * (lc < n ? lc : n - 1));
    trunc_len_set(dst, len - 1);
  } else {
    std::memcpy(out + 1, acc + 1, sizeof(int16_t) * lc);
    trunc_len_set(dst, len);
  }
}
