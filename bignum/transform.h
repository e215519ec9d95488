// SPDX-License-Identifier: MIT
// Steps shared by the transform products of this layer (internal header).
//
// FFT scratch during a product of transform length N, in doubles:
//
//   0          N-k       N     N+P          2N+P-j      2N+P   2N+2P
//   | zeros    | factor  | pad | zeros      | factor    | pad  | accumulator
//   |<------ work area ->|     |<------ operand area -->|      | (blocked only)
//
// P = SPECTRUM_PAD.  A factor of k limbs is right-aligned, limb 1 at N-k and limb k at N-1.  The
// first half of each area, [0, N/2) and [N+P, 3N/2+P), is never written
// before a transform: the transforms take it as zero (see below).  The
// cyclic convolution of two right-aligned factors of k and j limbs, k + j < N,
// puts product place p (place 1 = the carry out, place k + j = least significant)
// at work index N - k - j - 2 + p: index N-1 and the pad after it receive no
// product term, so guard places that fall there read as zeros.
//
// The convolution itself is one call into fft/real_conv.h: real_conv_mul_upper
// for two factors (the operand area is used up), real_conv_mul_spectrum_upper
// for a block against the stored spectrum real_dft(N, 1) left in the operand
// area, and real_conv_square_upper.  Each gives the doubles of real_dft forward, the pointwise
// product below and real_dft backward, one pass over the arrays instead of
// three between the complex transforms.  Every factor here is right-aligned
// in at most N/2 - 1 places, so the calls are the _upper forms, whose forward
// transforms take the first half of an area as zero without reading it: the
// placement (transform_place32_upper) leaves that half as it is.
// transform_mul_pointwise remains for spectra a caller holds.
//
// Round-and-carry at a place with convolution value c (unscaled):
//   v = c * (2/N) + 0.5 + carry [+ accumulator place], summed in that order,
//   carry = trunc(v * 1/base), place value = trunc(v) - base * carry,
// where 1/base is the double nearest 0.00001 or 0.0001, just above the true
// reciprocal.  The truncated product is then the exact quotient except just
// below a multiple of the base, where it can come out one too large: in base
// 100000 from about v = 3.4 * 10^15 for v = 100000 q - 0.5 (a rounding step on
// an exact convolution value) and 6.9 * 10^15 for v = 100000 q - 1 (an integer
// column), in base 10000 from 4.1 * 10^15 and 8.1 * 10^15; at the round-off
// limit, v = 100000 q - 0.25, from 1.7 * 10^15.  Every v of this layer is
// below 10^15 (the largest, 95287 * 99999^2 < 9.6 * 10^14, in the exact
// stage's largest product), so the steps are exact.  The carries themselves
// may exceed 32 bits.
//
// Round-off check: each rounding step also takes the distance of the scaled
// value x from its nearest integer, |x - round(x)|, into a running maximum
// (round(x) = (x + 1.5 * 2^52) - 1.5 * 2^52, exact for |x| < 2^51).  The
// program's products stay at 0.125 or below (exact stage; 0.004 in the
// truncated stage); anything above ROUND_LIMIT means the transform went wrong
// (a hardware fault on a sound build, or operands past the precision limit),
// and the pass stops the process with "error05\n".  A value of magnitude 2^51
// or more, where a double holds no half, fails as well, and so do infinities
// and NaNs; such a value is carried as 0 until the check, so that no
// conversion to an integer ever sees it.
#pragma once
#include <cmath>
#include <cstdint>

#include "bignum/bignum.h"

constexpr double ROUND_LIMIT = 0.25;

// Prints "error05\n" and exits with status 1 unless worst <= ROUND_LIMIT (a NaN fails).
void transform_round_check(double worst);

// 1.5 * 2^52: x + ROUND_MAGIC - ROUND_MAGIC is x rounded to an integer, |x| < 2^51.
constexpr double ROUND_MAGIC = 6755399441055744.0;
constexpr double ROUND_RANGE = 2251799813685248.0;  // 2^51

// *worst := max(*worst, |x - round(x)|), or 1 for |x| >= 2^51, an infinity or
// a NaN; returns x, or 0 for those, so that the step carries a value an
// integer holds (the check then stops the run before any place is used).
static inline double transform_round_track(double x, double* worst) {
  if (!(std::fabs(x) < ROUND_RANGE)) {
    *worst = 1.0;
    return 0;
  }
  const double d = std::fabs(x - ((x + ROUND_MAGIC) - ROUND_MAGIC));
  *worst = *worst > d ? *worst : d;
  return x;
}

// Smallest power of two >= m, found by doubling from 2.
int transform_length(int m);

// The product places in the work area after the backward transform of a
// product of n places (two right-aligned factors of n limbs in all):
// [p] of the result is place p, 1 <= p <= n (+4 guard places, which may reach
// into the zero pad).
static inline const double* transform_places(const double* work, int N, int n) { return work + (N - n - 2); }
// area[N .. N + SPECTRUM_PAD - 1] := 0, the pad after an area of N doubles.
static inline void transform_clear_pad(double* area, int N) {
  for (int i = 0; i < SPECTRUM_PAD; ++i) area[N + i] = 0;
}

// A factor for the _upper transforms of fft/, which take area[0 .. N/2) as
// zero (k <= N/2): area[N/2 .. N-k) := 0, area[N-k .. N) := limbs[0 .. k) as
// doubles; area[0 .. N/2) is left as it is.
void transform_place32_upper(double* area, int N, const int32_t* limbs, int k);
void transform_place16_upper(double* area, int N, const int16_t* limbs, int k);

// work := work * op element by element in the packed real-spectrum layout:
// elements 0 and 1 are real, every later pair (2i, 2i+1) is one complex value.
// Each tier gives the same doubles (twins in bignum/bignum_internal.h).
void transform_mul_pointwise(double* work, const double* op, int N);

// The carry half of a round-and-carry step, given y = x + 0.5:
// v = y + carry [+ acc], carry := trunc(v / base), returns trunc(v) - base * carry.
static inline int32_t exact_carry_half(double y, int64_t* carry) {
  const double v = y + (double)*carry;
  const int64_t q = (int64_t)(v * EXACT_BASE_INV);
  *carry = q;
  return (int32_t)((int64_t)v - EXACT_BASE * q);
}

// One carry step in base 100000 at an exact integer column x (schoolbook):
// v = x + carry, no rounding needed, so the carry half taken at x itself.
static inline int32_t exact_carry_place(double x, int64_t* carry) { return exact_carry_half(x, carry); }
static inline int32_t exact_carry_half(double y, double acc, int64_t* carry) {
  const double v = y + (double)*carry + acc;
  const int64_t q = (int64_t)(v * EXACT_BASE_INV);
  *carry = q;
  return (int32_t)((int64_t)v - EXACT_BASE * q);
}
static inline int32_t trunc_carry_half(double y, int64_t* carry) {
  const double v = y + (double)*carry;
  const int64_t q = (int64_t)(v * TRUNC_BASE_INV);
  *carry = q;
  return (int32_t)((int64_t)v - TRUNC_BASE * q);
}
static inline int32_t trunc_carry_half(double y, double acc, int64_t* carry) {
  const double v = y + (double)*carry + acc;
  const int64_t q = (int64_t)(v * TRUNC_BASE_INV);
  *carry = q;
  return (int32_t)((int64_t)v - TRUNC_BASE * q);
}

// One round-and-carry step in base 100000 at the scaled value x = c * (2/N)
// (v = x + 0.5 + carry [+ acc]), its distance from an integer taken into *worst.
static inline int32_t exact_round_place(double x, double acc, int64_t* carry, double* worst) {
  x = transform_round_track(x, worst);
  return exact_carry_half(x + 0.5, acc, carry);
}
static inline int32_t exact_round_place(double x, int64_t* carry, double* worst) {
  x = transform_round_track(x, worst);
  return exact_carry_half(x + 0.5, carry);
}

// The same in base 10000.
static inline int32_t trunc_round_place(double x, int64_t* carry, double* worst) {
  x = transform_round_track(x, worst);
  return trunc_carry_half(x + 0.5, carry);
}
static inline int32_t trunc_round_place(double x, double acc, int64_t* carry, double* worst) {
  x = transform_round_track(x, worst);
  return trunc_carry_half(x + 0.5, acc, carry);
}

// Round-and-carry over places hi down to lo (hi >= lo), place p read at w[p]
// and its value stored in out[p]; carry enters place hi and the carry out of
// place lo is returned.  The result is that of the place-by-place loop; the
// round-off check covers every place of the run (error05, exit 1, above ROUND_LIMIT).
int64_t exact_round_run(const double* w, double scale, int64_t carry, int32_t* out, int hi, int lo);
int64_t trunc_round_run(const double* w, double scale, int64_t carry, int16_t* out, int hi, int lo);
// The same with accumulator word acc[p] added at place p (v = x + 0.5 + carry
// + acc[p]); out is apart from acc, since redone places read acc again.
int64_t exact_round_run_acc(const double* w, double scale, int64_t carry, const int32_t* acc, int32_t* out, int hi,
                            int lo);
int64_t trunc_round_run_acc(const double* w, double scale, int64_t carry, const int16_t* acc, int16_t* out, int hi,
                            int lo);
// Each tier gives the same place values, carry and check (the twins and
// their shared frame: bignum/round_run.h).

// Newton reciprocal schedule for n limbs: s[i] = n, s[j-1] = floor(s[j]/2) + 2,
// where i doublings take 1 to at least n + 1.  Returns i; s needs i + 1 <= 32 entries.
int trunc_reciprocal_schedule(int n, int* s);
