// SPDX-License-Identifier: MIT
// Pointwise products of the packed real spectra, avx2 tier: the wide twin of
// transform_mul_pointwise, run by it where cpu_tier() names it.  Two complex values to a register; every lane
// forms the same products and the same single addition or subtraction as the
// portable loop, with no fused multiply-add, so the doubles are identical.
#include <immintrin.h>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"

void transform_mul_pointwise_avx2(double* work, const double* op, int N) {
  work[0] *= op[0];
  work[1] *= op[1];
  int i = 2;
  for (; i + 4 <= N; i += 4) {
    const __m256d w = _mm256_loadu_pd(work + i);  // p0 q0 p1 q1
    const __m256d o = _mm256_loadu_pd(op + i);    // u0 v0 u1 v1
    const __m256d t1 = _mm256_mul_pd(w, _mm256_movedup_pd(o));                                 // p u, q u
    const __m256d t2 = _mm256_mul_pd(_mm256_permute_pd(w, 0x5), _mm256_permute_pd(o, 0xf));  // q v, p v
    _mm256_storeu_pd(work + i, _mm256_addsub_pd(t1, t2));                                    // p u - q v, q u + p v
  }
  for (; i < N; i += 2) {
    const double p = work[i], q = work[i + 1];
    const double u = op[i], w = op[i + 1];
    work[i] = p * u - q * w;
    work[i + 1] = q * u + p * w;
  }
}
