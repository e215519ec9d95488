// SPDX-License-Identifier: MIT
// Truncated products that share one factor's spectrum, as the exact ones in
// bignum/exact_mul_kept.cpp: trunc_mul_keep forms a product as trunc_mul does
// with b's used limbs transformed by themselves and leaves their spectrum in
// the operand area; trunc_mul_by_kept forms another product against it.  The
// doubles, limbs and round-off check are trunc_mul's.
//
//   scratch: work | pad | operand (b's spectrum, kept) | pad | accumulator (blocks only)
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/fft.h"
#include "fft/real_conv.h"

// trunc_mul's capping of the counts.
static void trunc_cap_counts(int* la, int* lb, int* lc, int cap) {
  if (*lc >= cap) {
    *lc = cap;
    if (*la > cap) *la = cap;
    if (*lb > cap) *lb = cap;
  }
}

int trunc_mul_kept_length(int la, int lb, int lc, int cap) {
  trunc_cap_counts(&la, &lb, &lc, cap);
  assert(la >= 1 && lb >= 1);
  const int s = la < lb ? la : lb, l = la < lb ? lb : la;
  const int N = transform_length(2 * s + 1);
  // Past N/2 - 1 limbs the longer factor goes in blocks: b must be the other one.
  if (l > N / 2 - 1 && lb == l) return 0;
  return N;
}

// A's la limbs against the spectrum of lb limbs in the operand area.
static void trunc_mul_against_op(const TruncNum* a, int32_t len_b, TruncNum* dst, int la, int lb, int lc,
                                 double* scratch, int N) {
  if (la > N / 2 - 1)
    trunc_mul_blocks_by_op(a, len_b, dst, la, lb, lc, scratch, N);
  else
    trunc_mul_fft_by_op(a, len_b, dst, la, lb, lc, scratch, N);
}

void trunc_mul_keep(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                    double* scratch, int cap) {
  const int N = trunc_mul_kept_length(la, lb, lc, cap);
  trunc_cap_counts(&la, &lb, &lc, cap);
  assert(N > 0 && lc >= 1 && lc <= la + lb);
  assert(same_or_separate(dst, sizeof(TruncNum) * (lc + 2), a, sizeof(TruncNum) * (la + 2)) &&
         same_or_separate(dst, sizeof(TruncNum) * (lc + 2), b, sizeof(TruncNum) * (lb + 2)));
  double* op = scratch + N + 4;
  transform_place16_upper(op, N, trunc_limbs_at(b) + 1, lb);
  op[N] = op[N + 1] = op[N + 2] = op[N + 3] = 0;
  real_dft_upper(N, op);
  trunc_mul_against_op(a, trunc_len_get(b), dst, la, lb, lc, scratch, N);
}

void trunc_mul_by_kept(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                       double* scratch, int cap, int N) {
  assert(trunc_mul_kept_length(la, lb, lc, cap) == N);
  trunc_cap_counts(&la, &lb, &lc, cap);
  assert(lc >= 1 && lc <= la + lb);
  assert(same_or_separate(dst, sizeof(TruncNum) * (lc + 2), a, sizeof(TruncNum) * (la + 2)) &&
         same_or_separate(dst, sizeof(TruncNum) * (lc + 2), b, 2 * sizeof(TruncNum)) && dst != b);
  trunc_mul_against_op(a, trunc_len_get(b), dst, la, lb, lc, scratch, N);
}

// ---- blocks of a against the spectrum in the operand area ----
//
// The loop of trunc_mul_fft_blocked (bignum/trunc_mul_blocked.cpp), with b
// already transformed: all la + lb places carried in the 16-bit accumulator,
// block place k held in word rem + k, then the leading lc limbs copied out.

void trunc_mul_blocks_by_op(const TruncNum* a, int32_t len_b, TruncNum* dst, int la, int lb, int lc,
                            double* scratch, int N) {
  const int n = la + lb;
  assert(lb >= 1 && la >= 1 && lb <= N / 2 - 1 && lc >= 1 && lc <= n && (N & (N - 1)) == 0);
  assert((2 * N + 8) * sizeof(double) + (n + 1 + lb) * sizeof(int16_t) <=
         FFT_SCRATCH_DOUBLES * sizeof(double));
  const int32_t len = trunc_len_get(a) + len_b;
  double* work = scratch;
  const double* op = scratch + N + 4;
  int16_t* acc = reinterpret_cast<int16_t*>(scratch + 2 * N + 8);
  int16_t* sum = acc + n + 1;
  std::memset(acc, 0, sizeof(int16_t) * (n + 1));

  const double scale = 2.0 / N;
  int rem = la;
  while (rem > 0) {
    const int blk = rem < N / 2 - 1 ? rem : N / 2 - 1;
    rem -= blk;
    transform_place16_upper(work, N, trunc_limbs_at(a) + 1 + rem, blk);
    real_conv_mul_spectrum_upper(N, work, op);

    // Places blk+1 ... blk+lb add to what the blocks before left; places
    // 1 ... blk are still zero and are simply written.
    const double* w = transform_places(work, N, blk + lb);
    int16_t* acc_blk = acc + rem;
    int64_t carry = trunc_round_run_acc(w, scale, 0, acc_blk, sum - (blk + 1), blk + lb, blk + 1);
    std::memcpy(acc_blk + blk + 1, sum, sizeof(int16_t) * lb);
    carry = trunc_round_run(w, scale, carry, acc_blk, blk, 1);
    assert(carry == 0);
  }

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
