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
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/fatal.h"
#include "bignum/transform.h"
#include "fft/fft.h"
#include "fft/real_conv.h"

void exact_mul_fft_blocked(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch, int N) {
  const int la = a[0], lb = b[0], n = la + lb;
  if (lb > la) fatal_exit("error04\n");
  assert(lb >= 1 && N >= 2 * lb + 1 && (N & (N - 1)) == 0);
  assert((2 * N + 8) * sizeof(double) + (n + 1 + lb) * sizeof(int32_t) <= FFT_SCRATCH_DOUBLES * sizeof(double));
  double* work = scratch;
  double* op = scratch + N + 4;
  int32_t* acc = reinterpret_cast<int32_t*>(scratch + 2 * N + 8);
  int32_t* sum = acc + n + 1;

  transform_place32(op, N, b + 1, lb);
  real_dft(N, 1, op);
  std::memset(acc, 0, sizeof(int32_t) * (n + 1));

  const double scale = 2.0 / N;
  int rem = la;
  while (rem > 0) {
    const int blk = rem < N / 2 - 1 ? rem : N / 2 - 1;
    rem -= blk;
    transform_place32(work, N, a + 1 + rem, blk);
    real_conv_mul_spectrum(N, work, op);

    // Block places blk+1 ... blk+lb add to what the blocks before left;
    // places 1 ... blk are still zero and are simply written.
    const double* w = transform_places(work, N, blk + lb);
    int32_t* acc_blk = acc + rem;
    int64_t carry = exact_round_run_acc(w, scale, 0, acc_blk, sum - (blk + 1), blk + lb, blk + 1);
    std::memcpy(acc_blk + blk + 1, sum, sizeof(int32_t) * lb);
    carry = exact_round_run(w, scale, carry, acc_blk, blk, 1);
    assert(carry == 0);
  }

  if (acc[1] == 0) {
    std::memcpy(dst + 1, acc + 2, sizeof(int32_t) * (n - 1));
    dst[0] = n - 1;
  } else {
    std::memcpy(dst + 1, acc + 1, sizeof(int32_t) * n);
    dst[0] = n;
  }
}
