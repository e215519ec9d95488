// SPDX-License-Identifier: MIT
// Blocked truncated product: b (lb limbs) is transformed once at length N and
// the first la limbs of a are cut into blocks of N/2 - 1 limbs, tail first.
//
// All la + lb places are formed with a full carry in a 16-bit accumulator
// (from double 2N + 8 of the scratch, place k in word k, as in the exact
// blocked product), then the leading lc limbs are copied out: a truncation of
// the exact product of the used limbs.  As there, the lb places that add to
// the accumulator are rounded into the lb units after it, then copied back.
//
// b's spectrum is formed here; the blocks run in trunc_mul_blocks_by_op
// (bignum/trunc_mul_kept.cpp), which the merges also call with a kept spectrum.
#include <cassert>

#include "bignum/bignum_internal.h"
#include "bignum/fatal.h"
#include "bignum/transform.h"
#include "fft/fft.h"

void trunc_mul_fft_blocked(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                           double* scratch, int N) {
  if (la < lb) fatal_exit("error03\n");
  assert(lb >= 1 && lc >= 1 && lc <= la + lb && N >= 2 * lb + 1 && (N & (N - 1)) == 0);
  double* op = scratch + N + 4;
  transform_place16_upper(op, N, trunc_limbs_at(b) + 1, lb);
  real_dft_upper(N, op);
  trunc_mul_blocks_by_op(a, trunc_len_get(b), dst, la, lb, lc, scratch, N);
}
