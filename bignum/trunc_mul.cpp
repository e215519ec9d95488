// SPDX-License-Identifier: MIT
// Truncated products of TruncNums: the plan, the dispatch and the one-transform
// product (the blocked one in bignum/trunc_mul_blocked.cpp; the products that
// share a spectrum, bignum/trunc_mul_kept.cpp, sit above both).
//
// Only the leading la, lb limbs of the factors take part and only the leading
// lc limbs of the product are kept.  Product places lc+1 ... lc+4 are guard
// places, rounded only for the carry they pass to place lc; the carry from
// places further out is lost, so the kept limbs are at most one unit of limb
// lc below the truncated exact product.  With lc = la + lb the guard places
// fall on index N-1 and the zero pad and the product is exact.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/real_conv.h"

TruncPlan trunc_mul_plan(int la, int lb, int lc, int cap) {
  if (lc >= cap) {
    lc = cap;
    if (la > cap) la = cap;
    if (lb > cap) lb = cap;
  }
  assert(la >= 1 && lb >= 1);
  const int s = la < lb ? la : lb, l = la < lb ? lb : la;
  const int N = transform_length(2 * s + 1);
  const int m = N / 2 - 1;
  const int blocks = l <= m ? 1 : (l + m - 1) / m;
  // In blocks b must be the shorter factor to be transformed by itself.
  return {la, lb, lc, N, blocks, blocks > 1 && lb == l ? 0 : N, N + SPECTRUM_PAD};
}

void trunc_mul(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc, double* scratch,
               int cap) {
  const TruncPlan p = trunc_mul_plan(la, lb, lc, cap);
  assert(p.lc >= 1 && p.lc <= p.la + p.lb);
  assert(same_or_separate(dst, sizeof(TruncNum) * (p.lc + 2), a, sizeof(TruncNum) * (p.la + 2)) &&
         same_or_separate(dst, sizeof(TruncNum) * (p.lc + 2), b, sizeof(TruncNum) * (p.lb + 2)));
  // The longer factor first (b on equal counts), with its count.
  const bool a_longer = p.la > p.lb;
  const TruncNum* lng = a_longer ? a : b;
  const TruncNum* sht = a_longer ? b : a;
  const int nl = a_longer ? p.la : p.lb, ns = a_longer ? p.lb : p.la;
  if (p.blocks > 1)
    trunc_mul_fft_blocked(lng, sht, dst, nl, ns, p.lc, scratch, p.N);
  else
    trunc_mul_fft(lng, sht, dst, nl, ns, p.lc, scratch);
}

// ---- one transform of each factor ----

void trunc_round_places(const double* w, int N, int32_t len, TruncNum* dst, int la, int lb, int lc) {
  // Limb k of dst at out[k].
  TruncNum* out = trunc_limbs_at(dst);
  const double scale = 2.0 / N;
  int64_t carry = 0;
  double worst = 0;
  for (int k = lc + 4; k > lc + 1; --k) trunc_round_place(w[k] * scale, &carry, &worst);
  const int16_t tail = (int16_t)trunc_round_place(w[lc + 1] * scale, &carry, &worst);
  transform_round_check(worst);
  [[maybe_unused]] const int64_t top = trunc_round_run(w, scale, carry, out, lc, 1);
  assert(top == 0);

  if (out[1] == 0) {
    // With lc = la + lb the value for limb lc would come from beyond the
    // product: the record is one limb shorter and nothing is stored there.
    std::memmove(out + 1, out + 2, sizeof(TruncNum) * (lc - 1));
    if (lc < la + lb) out[lc] = tail;
    trunc_len_set(dst, len - 1);
  } else {
    trunc_len_set(dst, len);
  }
}

// The n = la + lb product places of the work area (back-transformed at length
// N) rounded into dst's lc limbs after the guard places; len the length word
// for a non-zero leading place.
static void trunc_mul_fft_round(const double* work, int32_t len, TruncNum* dst, int la, int lb, int lc,
                                int N) {
  trunc_round_places(transform_places(work, N, la + lb), N, len, dst, la, lb, lc);
}

void trunc_mul_fft(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc, double* scratch) {
  assert(la >= lb && lb >= 1 && lc >= 1 && lc <= la + lb);
  assert(same_or_separate(dst, sizeof(TruncNum) * (lc + 2), a, sizeof(TruncNum) * (la + 2)) &&
         same_or_separate(dst, sizeof(TruncNum) * (lc + 2), b, sizeof(TruncNum) * (lb + 2)));
  const int32_t len = trunc_len_get(a) + trunc_len_get(b);
  const int N = transform_length(2 * la + 1);
  assert(2 * (N + SPECTRUM_PAD) <= FFT_SCRATCH_DOUBLES);
  double* work = scratch;
  double* op = scratch + N + SPECTRUM_PAD;

  transform_place16_upper(work, N, trunc_limbs_at(a) + 1, la);
  transform_clear_pad(work, N);
  transform_place16_upper(op, N, trunc_limbs_at(b) + 1, lb);
  transform_clear_pad(op, N);
  real_conv_mul_upper(N, work, op);
  trunc_mul_fft_round(work, len, dst, la, lb, lc, N);
}

void trunc_mul_fft_against(const TruncNum* a, int32_t len_b, const double* spectrum, TruncNum* dst, int la,
                           int lb, int lc, double* scratch, int N) {
  assert(la >= 1 && lb >= 1 && lc >= 1 && lc <= la + lb && la <= N / 2 - 1 && lb <= N / 2 - 1);
  assert(same_or_separate(dst, sizeof(TruncNum) * (lc + 2), a, sizeof(TruncNum) * (la + 2)));
  assert(2 * (N + SPECTRUM_PAD) <= FFT_SCRATCH_DOUBLES);
  const int32_t len = trunc_len_get(a) + len_b;
  double* work = scratch;

  transform_place16_upper(work, N, trunc_limbs_at(a) + 1, la);
  transform_clear_pad(work, N);
  real_conv_mul_spectrum_upper(N, work, spectrum);
  trunc_mul_fft_round(work, len, dst, la, lb, lc, N);
}
