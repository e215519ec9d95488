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

// A's la limbs against the spectrum of lb limbs in the operand area.
static void trunc_mul_against_op(const TruncNum* a, int32_t len_b, TruncNum* dst, int la, int lb, int lc,
                                 double* scratch, int N) {
  const double* spectrum = scratch + N + SPECTRUM_PAD;
  if (la > N / 2 - 1)
    trunc_mul_blocks_against(a, len_b, spectrum, dst, la, lb, lc, scratch, N);
  else
    trunc_mul_fft_against(a, len_b, spectrum, dst, la, lb, lc, scratch, N);
}

void trunc_mul_keep(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                    double* scratch, int cap) {
  const TruncPlan p = trunc_mul_plan(la, lb, lc, cap);
  assert(p.kept_N > 0 && p.lc >= 1 && p.lc <= p.la + p.lb);
  assert(same_or_separate(dst, sizeof(TruncNum) * (p.lc + 2), a, sizeof(TruncNum) * (p.la + 2)) &&
         same_or_separate(dst, sizeof(TruncNum) * (p.lc + 2), b, sizeof(TruncNum) * (p.lb + 2)));
  double* op = scratch + p.operand;
  transform_place16_upper(op, p.N, trunc_limbs_at(b) + 1, p.lb);
  transform_clear_pad(op, p.N);
  real_dft_upper(p.N, op);
  trunc_mul_against_op(a, trunc_len_get(b), dst, p.la, p.lb, p.lc, scratch, p.N);
}

void trunc_mul_by_kept(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                       double* scratch, int cap, int N) {
  const TruncPlan p = trunc_mul_plan(la, lb, lc, cap);
  assert(p.kept_N == N && p.lc >= 1 && p.lc <= p.la + p.lb);
  assert(same_or_separate(dst, sizeof(TruncNum) * (p.lc + 2), a, sizeof(TruncNum) * (p.la + 2)) &&
         same_or_separate(dst, sizeof(TruncNum) * (p.lc + 2), b, 2 * sizeof(TruncNum)) && dst != b);
  trunc_mul_against_op(a, trunc_len_get(b), dst, p.la, p.lb, p.lc, scratch, N);
}

void trunc_spectrum(const TruncNum* a, int la, double* s, int N) {
  assert(la >= 1 && la <= N / 2 - 1);
  transform_place16_upper(s, N, trunc_limbs_at(a) + 1, la);
  transform_clear_pad(s, N);
  real_dft_upper(N, s);
}

void trunc_mul_by_spectrum(const TruncNum* a, int32_t len_b, const double* s, TruncNum* dst, int la, int lb,
                           int lc, double* scratch, int cap, int N) {
  const TruncPlan p = trunc_mul_plan(la, lb, lc, cap);
  assert(p.kept_N == N && p.lc >= 1 && p.lc <= p.la + p.lb);
  assert(same_or_separate(dst, sizeof(TruncNum) * (p.lc + 2), a, sizeof(TruncNum) * (p.la + 2)));
  if (p.la > N / 2 - 1) {
    assert(s == scratch + N + SPECTRUM_PAD || s + N + SPECTRUM_PAD <= scratch ||
           s >= scratch + 2 * (N + SPECTRUM_PAD) + (2 * (p.la + 2 * p.lb) + 15) / 8);
    trunc_mul_blocks_against(a, len_b, s, dst, p.la, p.lb, p.lc, scratch, N);
  } else {
    assert(s + N + SPECTRUM_PAD <= scratch || s >= scratch + N + SPECTRUM_PAD);
    trunc_mul_fft_against(a, len_b, s, dst, p.la, p.lb, p.lc, scratch, N);
  }
}

void trunc_mul_spectra(double* sa, int32_t len_a, const double* sb, int32_t len_b, TruncNum* dst, int la, int lb,
                       int lc, int cap, int N) {
  const TruncPlan p = trunc_mul_plan(la, lb, lc, cap);
  assert(p.blocks == 1 && p.N == N && p.lc >= 1 && p.lc <= p.la + p.lb);
  assert(sa + N + SPECTRUM_PAD <= sb || sb + N + SPECTRUM_PAD <= sa);
  transform_mul_pointwise(sa, sb, N);
  real_dft(N, -1, sa);
  trunc_round_places(transform_places(sa, N, p.la + p.lb), N, len_a + len_b, dst, p.la, p.lb, p.lc);
}
