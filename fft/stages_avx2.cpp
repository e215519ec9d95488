// The split stages for CPUs with AVX2: the bodies of fft/stage_body.h with two
// complex values per 256-bit register.  This file alone is built with -mavx2;
// it is called only when the CPU has AVX2 (see real_dft's path choice).
// Results are bit-identical to the portable stages: no fused multiply-add is
// enabled here, and every value goes through the same operations.

#include "fft/complex4.h"
#include "fft/fft_internal.h"
#include "fft/stage_body.h"

#include <cassert>

void cfft_stage_plain_avx2(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  stage_plain_body<C4, false>(s, a);
}

void cfft_stage_plain_conj_avx2(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  stage_plain_body<C4, true>(s, a);
}

void cfft_stage_shifted_avx2(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  stage_shifted_body<C4>(s, a);
}
