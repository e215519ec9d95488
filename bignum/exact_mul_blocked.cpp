// SPDX-License-Identifier: MIT
// Blocked exact product: the shorter factor b is transformed once at length N
// and the longer factor a is cut into blocks of N/2 - 1 limbs, tail first.
//
// Each block of blk limbs ending at limb rem + blk of a contributes to product
// places rem + 1 ... rem + blk + lb.  The accumulator (32-bit words from double
// 2N + 8 of the scratch, place k in word k) receives them with a full carry:
// places after rem + blk + lb are final, places rem + 1 ... rem + blk are
// still zero when the block reaches them, so the carry out of rem + 1 is zero.
// The lb places that add to the accumulator are rounded in one stretched run
// into the lb words after it, then copied back.
//
//   scratch: work | pad | operand | pad | accumulator (n + 1 words) | sum (lb words)
//
// b's spectrum is formed here; the blocks run in exact_mul_blocks_against
// (bignum/exact_mul_kept.cpp), which the merges also call with a kept spectrum.
#include <cassert>

#include "bignum/bignum_internal.h"
#include "bignum/fatal.h"
#include "bignum/transform.h"
#include "fft/fft.h"

void exact_mul_fft_blocked(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch, int N) {
  const int la = a[0], lb = b[0];
  if (lb > la) fatal_exit("error04\n");
  assert(lb >= 1 && N >= 2 * lb + 1 && (N & (N - 1)) == 0);
  double* op = scratch + N + 4;
  transform_place32_upper(op, N, b + 1, lb);
  real_dft_upper(N, op);
  exact_mul_blocks_against(a, la, nullptr, lb, op, dst, scratch, N);
}
