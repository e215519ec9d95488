// SPDX-License-Identifier: MIT
// Schoolbook columns of the avx2 tier: the wide twin of
// exact_mul_school_portable, run by exact_mul_school where cpu_tier() names it.
//
// Sixteen consecutive columns c ... c+15 are held in four registers while the
// rows run past them: row i adds a_i times limbs c-i ... c+15-i of b, which are
// consecutive in a zero-padded copy of b, so each row is one broadcast, four
// loads and four fused multiply-adds.  Every product and every partial sum is
// an integer below 2^53, so the fused and the separate forms give the same
// exact column.  The carry pass is the wide exact_carry_run_avx2 for 32
// places or more, and for fewer the same step with its carry held as a 64-bit
// integer (below).
#include <cassert>

#include <immintrin.h>

#include "bignum/bignum_internal.h"
#include "bignum/round_run.h"

static constexpr int BLOCK = 16;  // columns per pass
static constexpr int PAD = 16;    // zeros on either side of b's copy

void exact_mul_school_avx2(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  const int la = a[0], lb = b[0], n = la + lb;
  assert(la >= 1 && lb >= 1 && n < SCHOOL_MAX);
  // bz[PAD + j] = limb j of b for 1 <= j <= lb, zero for j = 1 - PAD ... 0 and lb + 1 ... lb + PAD.
  // The zeros go in as four wide stores a side, written out: as a loop the
  // compiler turns them into a string store, which starts slowly.
  alignas(32) double bz[PAD + (SCHOOL_MAX - 1) + PAD + 1];
  static_assert(PAD == 16);
  const __m256d zero = _mm256_setzero_pd();
  double* const front = bz + 1;             // j = 1 - PAD ... 0
  double* const back = bz + PAD + lb + 1;   // j = lb + 1 ... lb + PAD
  _mm256_storeu_pd(front, zero);
  _mm256_storeu_pd(front + 4, zero);
  _mm256_storeu_pd(front + 8, zero);
  _mm256_storeu_pd(front + 12, zero);
  _mm256_storeu_pd(back, zero);
  _mm256_storeu_pd(back + 4, zero);
  _mm256_storeu_pd(back + 8, zero);
  _mm256_storeu_pd(back + 12, zero);
  for (int j = 1; j <= lb; ++j) bz[PAD + j] = b[j];
  double ad[SCHOOL_MAX];
  for (int i = 1; i <= la; ++i) ad[i] = a[i];

  // Columns 2 ... n; column 1 receives no product.
  scratch[1] = 0;
  for (int c = 2; c <= n; c += BLOCK) {
    // Rows with a product in columns c ... c+15: c - lb <= i <= c + 14.
    const int i0 = c - lb > 1 ? c - lb : 1;
    const int i1 = c + BLOCK - 2 < la ? c + BLOCK - 2 : la;
    // Two rows a step into two sets of sums, so that the fused multiply-adds
    // of a step do not wait for those of the step before.
    __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0, t0 = s0, t1 = s0, t2 = s0, t3 = s0;
    int i = i0;
    for (; i + 1 <= i1; i += 2) {
      const __m256d ai = _mm256_set1_pd(ad[i]), ah = _mm256_set1_pd(ad[i + 1]);
      const double* bj = bz + PAD + c - i;  // bj[t] = limb c + t - i of b
      s0 = _mm256_fmadd_pd(ai, _mm256_loadu_pd(bj), s0);
      s1 = _mm256_fmadd_pd(ai, _mm256_loadu_pd(bj + 4), s1);
      s2 = _mm256_fmadd_pd(ai, _mm256_loadu_pd(bj + 8), s2);
      s3 = _mm256_fmadd_pd(ai, _mm256_loadu_pd(bj + 12), s3);
      t0 = _mm256_fmadd_pd(ah, _mm256_loadu_pd(bj - 1), t0);
      t1 = _mm256_fmadd_pd(ah, _mm256_loadu_pd(bj + 3), t1);
      t2 = _mm256_fmadd_pd(ah, _mm256_loadu_pd(bj + 7), t2);
      t3 = _mm256_fmadd_pd(ah, _mm256_loadu_pd(bj + 11), t3);
    }
    if (i <= i1) {
      const __m256d ai = _mm256_set1_pd(ad[i]);
      const double* bj = bz + PAD + c - i;
      s0 = _mm256_fmadd_pd(ai, _mm256_loadu_pd(bj), s0);
      s1 = _mm256_fmadd_pd(ai, _mm256_loadu_pd(bj + 4), s1);
      s2 = _mm256_fmadd_pd(ai, _mm256_loadu_pd(bj + 8), s2);
      s3 = _mm256_fmadd_pd(ai, _mm256_loadu_pd(bj + 12), s3);
    }
    s0 = _mm256_add_pd(s0, t0);
    s1 = _mm256_add_pd(s1, t1);
    s2 = _mm256_add_pd(s2, t2);
    s3 = _mm256_add_pd(s3, t3);
    if (c + BLOCK - 1 <= n) {
      _mm256_storeu_pd(scratch + c, s0);
      _mm256_storeu_pd(scratch + c + 4, s1);
      _mm256_storeu_pd(scratch + c + 8, s2);
      _mm256_storeu_pd(scratch + c + 12, s3);
    } else {
      // The last pass: only columns up to n are stored.
      alignas(32) double t[BLOCK];
      _mm256_store_pd(t, s0);
      _mm256_store_pd(t + 4, s1);
      _mm256_store_pd(t + 8, s2);
      _mm256_store_pd(t + 12, s3);
      for (int k = c; k <= n; ++k) scratch[k] = t[k - c];
    }
  }
  if (n >= ROUND_MIN_RUN) {
    exact_carry_run_avx2(scratch, 0, dst, n, 1);
    exact_school_trim(dst, n);
    return;
  }
  // Short runs with the carry kept as a 64-bit integer: each column is an
  // integer below 2^53, converted off the chain, and the quotient by 100000 is
  // a multiplication and a shift, so the chain from one place to the next is
  // an addition, a multiplication and a shift (the values of exact_carry_place,
  // which is exact on such columns).  From 16 places on, the run is two halves
  // worked side by side, the lower one from a guessed carry of zero and then
  // redone from the true carry until the two carries meet, as in the stretched
  // runs: the place values are those of the serial pass.
  const double* col = scratch;
  auto step = [col, dst](int k, uint64_t* carry) {
    const uint64_t v = (uint64_t)(int64_t)col[k] + *carry;
    const uint64_t q = v / EXACT_BASE;
    dst[k] = (int32_t)(v - EXACT_BASE * q);
    *carry = q;
  };
  if (n < 16) {
    uint64_t carry = 0;
    for (int k = n; k >= 1; --k) step(k, &carry);
  } else {
    const int m = n / 2;  // upper half n ... m+1 (n - m places), lower half m ... 1
    uint64_t upper = 0, lower = 0;
    for (int t = 0; t < m; ++t) {
      step(n - t, &upper);
      step(m - t, &lower);
    }
    if (n - m > m) step(m + 1, &upper);
    uint64_t guess = 0, fixed = upper;
    for (int k = m; k >= 1 && guess != fixed; --k) {
      step(k, &fixed);
      guess = ((uint64_t)(int64_t)col[k] + guess) / EXACT_BASE;
    }
  }
  exact_school_trim(dst, n);
}
