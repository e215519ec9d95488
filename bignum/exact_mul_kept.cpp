// SPDX-License-Identifier: MIT
// Exact products that share a factor's spectrum.
//
// A merge forms T_R B_L and then B_L B_R: where exact_mul would transform B_L
// by itself at the same length N for both, exact_mul_keep forms the first
// product with B_L in the operand area and leaves its spectrum there, and
// exact_mul_by_kept forms the second against it, one forward transform fewer.
// A spectrum may also be kept anywhere above what a product uses of the
// scratch (exact_mul_plan(...).doubles), formed by exact_spectra (one spectrum
// for each block exact_mul would cut the factor into) and multiplied by
// exact_mul_by_spectrum, or two kept ones by exact_mul_spectra.  The products
// go through the very doubles exact_mul forms (the pointwise product is the
// same in either order of its factors), so the limbs, the round-off and its
// check are exact_mul's.
//
//   scratch: work | pad | operand (b's spectrum, kept) | pad | accumulator (blocks only) ...
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/fft.h"
#include "fft/real_conv.h"

void exact_spectra(const ExactNum* a, double* spectra, int N) {
  const int m = N / 2 - 1;
  int rem = a[0];
  assert(rem >= 1);
  for (double* s = spectra; rem > 0; s += N + SPECTRUM_PAD) {
    const int blk = rem < m ? rem : m;
    rem -= blk;
    transform_place32_upper(s, N, a + 1 + rem, blk);
    transform_clear_pad(s, N);
    real_dft_upper(N, s);
  }
}

void exact_mul_keep(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  const int la = a[0], lb = b[0];
  assert(same_or_separate(dst, sizeof(ExactNum) * (la + lb + 1), a, sizeof(ExactNum) * (la + 1)) &&
         same_or_separate(dst, sizeof(ExactNum) * (la + lb + 1), b, sizeof(ExactNum) * (lb + 1)));
  const ExactPlan p = exact_mul_plan(la, lb);
  assert(p.kept_N > 0);
  exact_spectra(b, scratch + p.operand, p.N);
  exact_mul_by_spectrum(a, lb, scratch + p.operand, dst, scratch, p.N);
}

void exact_mul_by_kept(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch, int N) {
  assert(same_or_separate(dst, sizeof(ExactNum) * (a[0] + b[0] + 1), b, sizeof(ExactNum) * (b[0] + 1)) &&
         dst != b);
  exact_mul_by_spectrum(a, b[0], scratch + N + SPECTRUM_PAD, dst, scratch, N);
}

void exact_mul_by_spectrum(const ExactNum* a, int lb, const double* spectrum, ExactNum* dst, double* scratch,
                           int N) {
  const int la = a[0];
  assert(exact_mul_plan(la, lb).kept_N == N);
  assert(same_or_separate(dst, sizeof(ExactNum) * (la + lb + 1), a, sizeof(ExactNum) * (la + 1)));
  assert(spectrum == scratch + N + SPECTRUM_PAD || spectrum >= scratch + exact_mul_plan(la, lb).doubles ||
         spectrum + N + SPECTRUM_PAD <= scratch);
  if (la > N / 2 - 1)
    exact_mul_blocks_against(a, la, nullptr, lb, spectrum, dst, scratch, N);
  else
    exact_mul_fft_against(a, lb, spectrum, dst, scratch, N);
}

void exact_mul_spectra(const double* sa, int la, const double* sb, int lb, ExactNum* dst, double* scratch,
                       int N) {
  assert(exact_mul_plan(la, lb).kept_N == N);
  assert(sb == scratch + N + SPECTRUM_PAD || sb >= scratch + exact_mul_plan(la, lb).doubles ||
         sb + N + SPECTRUM_PAD <= scratch);
  assert(sa >= scratch + exact_mul_plan(la, lb).doubles ||
         sa + exact_block_count(la, N) * (N + SPECTRUM_PAD) <= scratch);
  if (la > N / 2 - 1) {
    exact_mul_blocks_against(nullptr, la, sa, lb, sb, dst, scratch, N);
  } else {
    std::memcpy(scratch, sa, sizeof(double) * N);
    transform_mul_pointwise(scratch, sb, N);
    real_dft(N, -1, scratch);
    exact_mul_fft_round(scratch, la + lb, dst, N);
  }
}
