// SPDX-License-Identifier: MIT
// The split stages for CPUs with AVX2: the bodies of fft/stage_body.h with two
// complex values per 256-bit register.  This file alone is built with -mavx2
// -mfma; it is called only when the CPU has AVX2 and FMA (see real_dft's path
// choice).  Results equal the portable stages' to rounding: the complex
// products and recurrence steps are fused multiply-adds, written as
// intrinsics in fft/complex4.h; nothing else is contracted.

#include "fft/complex4.h"
#include "fft/fft_internal.h"
#include "fft/stage_body.h"

#include <cassert>

void cfft_stage_plain_avx2(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  double c1, s1;
  stage_first_factor(s, false, &c1, &s1);
  stage_plain_body<C4, false>(s, a, c1, s1);
}

void cfft_stage_plain_conj_avx2(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  double c1, s1;
  stage_first_factor(s, false, &c1, &s1);
  stage_plain_body<C4, true>(s, a, c1, s1);
}

void cfft_stage_shifted_avx2(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  double c1, s1;
  stage_first_factor(s, true, &c1, &s1);
  stage_shifted_body<C4>(s, a, c1, s1);
}
