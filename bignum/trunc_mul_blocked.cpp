// SPDX-License-Identifier: MIT
// Blocked truncated product: b (lb limbs) is transformed once at length N and
// the first la limbs of a are cut into blocks of N/2 - 1 limbs, tail first.
//
// All la + lb places are formed with a full carry in a 16-bit accumulator
// (from double 2N + 8 of the scratch, place k in word k, as in the exact
// blocked product), then the leading lc limbs are copied out: a truncation of
// the exact product of the used limbs.  As there, the lb places that add to
// the accumulator are rounded into the lb units after it, then copied back.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/fatal.h"
#include "bignum/transform.h"
#include "fft/fft.h"
#include "fft/real_conv.h"

void trunc_mul_fft_blocked(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                           double* scratch, int N) {
  if (la < lb) fatal_exit("error03\n");
  const int n = la + lb;
  assert(lb >= 1 && lc >= 1 && lc <= n && N >= 2 * lb + 1 && (N & (N - 1)) == 0);
  assert((2 * N + 8) * sizeof(double) + (n + 1 + lb) * sizeof(int16_t) <= FFT_SCRATCH_DOUBLES * sizeof(double));
  const int32_t len = trunc_len_get(a) + trunc_len_get(b);
  double* work = scratch;
  double* op = scratch + N + 4;
  int16_t* acc = reinterpret_cast<int16_t*>(scratch + 2 * N + 8);
  int16_t* sum = acc + n + 1;

  transform_place16(op, N, trunc_limbs_at(b) + 1, lb);
  real_dft(N, 1, op);
  std::memset(acc, 0, sizeof(int16_t) * (n + 1));

  const double scale = 2.0 / N;
  int rem = la;
  while (rem > 0) {
    const int blk = rem < N / 2 - 1 ? rem : N / 2 - 1;
    rem -= blk;
    transform_place16(work, N, trunc_limbs_at(a) + 1 + rem, blk);
    real_conv_mul_spectrum(N, work, op);

    // Block place k is product place rem + k, held in word rem + k.
    // Places blk+1 ... blk+lb add to what the blocks before left; places
    // 1 ... blk are still zero and are simply written.
    const double* w = transform_places(work, N, blk + lb);
    int16_t* acc_blk = acc + rem;
    int64_t carry = trunc_round_run_acc(w, scale, 0, acc_blk, sum - (blk + 1), blk + lb, blk + 1);
    std::memcpy(acc_blk + blk + 1, sum, sizeof(int16_t) * lb);
    carry = trunc_round_run(w, scale, carry, acc_blk, blk, 1);
    assert(carry == 0);
  }

  // Place p is acc[p].  With lc = la + lb and a zero leading place only
  // lc - 1 limbs exist.
  TruncNum* out = trunc_limbs_at(dst);
  if (acc[1] == 0) {
    std::memcpy(out + 1, acc + 2, sizeof(int16_t) * (lc < n ? lc : n - 1));
    trunc_len_set(dst, len - 1);
  } else {
    std::memcpy(out + 1, acc + 1, sizeof(int16_t) * lc);
    trunc_len_set(dst, len);
  }
}
