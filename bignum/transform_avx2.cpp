// SPDX-License-Identifier: MIT
// Pointwise products of the packed real spectra, avx2 tier: the wide twins of
// transform_mul_pointwise and transform_square_pointwise, run by them where
// cpu_tier() names it.  Two complex values to a register; every lane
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

void transform_square_pointwise_avx2(double* work, int N) {
  work[0] *= work[0];
  work[1] *= work[1];
  int i = 2;
  for (; i + 4 <= N; i += 4) {
    const __m256d w = _mm256_loadu_pd(work + i);                    // p q
    const __m256d sq = _mm256_mul_pd(w, w);                         // p p, q q
    const __m256d pq = _mm256_mul_pd(w, _mm256_permute_pd(w, 0x5));  // p q, q p (equal)
    const __m256d re = _mm256_hsub_pd(sq, sq);                      // p p - q q in both lanes
    const __m256d im = _mm256_add_pd(pq, pq);                       // p q 2, exactly
    _mm256_storeu_pd(work + i, _mm256_blend_pd(re, im, 0xa));
  }
  for (; i < N; i += 2) {
    const double p = work[i], q = work[i + 1];
    work[i] = p * p - q * q;
    work[i + 1] = p * q * 2;
  }
}
