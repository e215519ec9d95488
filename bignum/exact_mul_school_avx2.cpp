// SPDX-License-Identifier: MIT
// Schoolbook columns of the avx2 tier: the wide twin of
// exact_mul_school_portable, run by exact_mul_school where cpu_tier() names it.
//
// The shorter factor runs down the rows and the longer one along the columns
// (the factors are swapped when needed), so that a block of columns meets at
// most la rows.  Sixteen consecutive columns c ... c+15 are held in four
// registers while the rows run past them: row i adds a_i times limbs c-i ...
// c+15-i of b, which are consecutive in a zero-padded copy of b, so each row
// is one broadcast, four loads and four fused multiply-adds.  Every product and
// every partial sum is an integer below 2^53, so the fused and the separate
// forms give the same exact column.
//
// The columns never go to memory: each block goes from its registers to the
// carry steps of exact_school_carry_avx2.cpp (bignum/exact_school_avx2.h),
// which have no place-by-place chain.
//   la + lb <= 16: one block, carried in registers into dst;
//   longer:        blocks from the least significant up (each takes the
//                  quotients of the block below), reduced into a stack row of
//                  places, which is then settled into dst.
// Columns past la + lb come out zero, from the zeros of b's copy.  The factors
// are read into the copies before dst is written: dst may be a or b.
#include <cassert>

#include "bignum/bignum_internal.h"
#include "bignum/exact_school_avx2.h"

static constexpr int BLOCK = 16;  // columns per pass
static constexpr int PAD = 16;    // zeros on either side of b's copy

// out[0 .. count-1] := limbs p[0 .. count-1] as doubles, in fours; the lanes of
// the last four past count are zero (and the limbs there are not read).
static inline void limbs_to_doubles(const int32_t* p, int count, double* out) {
  const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
  for (int j = 0; j < count; j += 4) {
    const __m128i mask = _mm_cmpgt_epi32(_mm_set1_epi32(count - j), lane);
    _mm256_storeu_pd(out + j, _mm256_cvtepi32_pd(_mm_maskload_epi32(p + j, mask)));
  }
}

// bz[PAD + j] := limb j of b for 1 <= j <= lb, zero for j = 1 - PAD ... 0 and
// lb + 1 ... lb + PAD.  The zeros go in as four wide stores a side, written
// out: as a loop the compiler turns them into a string store, which starts slowly.
static inline void pad_copy(const ExactNum* b, int lb, double* bz) {
  static_assert(PAD == 16);
  const __m256d zero = _mm256_setzero_pd();
  double* const front = bz + 1;
  double* const back = bz + PAD + lb + 1;
  _mm256_storeu_pd(front, zero);
  _mm256_storeu_pd(front + 4, zero);
  _mm256_storeu_pd(front + 8, zero);
  _mm256_storeu_pd(front + 12, zero);
  limbs_to_doubles(b + 1, lb, bz + PAD + 1);
  _mm256_storeu_pd(back, zero);
  _mm256_storeu_pd(back + 4, zero);
  _mm256_storeu_pd(back + 8, zero);
  _mm256_storeu_pd(back + 12, zero);
}

// The sums of columns c ... c+15 over rows i0 ... i1 (those with a product
// there), from a_i = ai(i) and bz; returned in *s0 ... *s3.
template <typename RowLimb>
static inline void block_columns(const double* bz, int c, int i0, int i1, RowLimb ai, __m256d* s0, __m256d* s1,
                                 __m256d* s2, __m256d* s3) {
  // Two rows a step into two sets of sums, so that the fused multiply-adds
  // of a step do not wait for those of the step before.
  __m256d x0 = _mm256_setzero_pd(), x1 = x0, x2 = x0, x3 = x0, y0 = x0, y1 = x0, y2 = x0, y3 = x0;
  int i = i0;
  for (; i + 1 <= i1; i += 2) {
    const __m256d u = ai(i), w = ai(i + 1);
    const double* bj = bz + PAD + c - i;  // bj[t] = limb c + t - i of b
    x0 = _mm256_fmadd_pd(u, _mm256_loadu_pd(bj), x0);
    x1 = _mm256_fmadd_pd(u, _mm256_loadu_pd(bj + 4), x1);
    x2 = _mm256_fmadd_pd(u, _mm256_loadu_pd(bj + 8), x2);
    x3 = _mm256_fmadd_pd(u, _mm256_loadu_pd(bj + 12), x3);
    y0 = _mm256_fmadd_pd(w, _mm256_loadu_pd(bj - 1), y0);
    y1 = _mm256_fmadd_pd(w, _mm256_loadu_pd(bj + 3), y1);
    y2 = _mm256_fmadd_pd(w, _mm256_loadu_pd(bj + 7), y2);
    y3 = _mm256_fmadd_pd(w, _mm256_loadu_pd(bj + 11), y3);
  }
  if (i <= i1) {
    const __m256d u = ai(i);
    const double* bj = bz + PAD + c - i;
    x0 = _mm256_fmadd_pd(u, _mm256_loadu_pd(bj), x0);
    x1 = _mm256_fmadd_pd(u, _mm256_loadu_pd(bj + 4), x1);
    x2 = _mm256_fmadd_pd(u, _mm256_loadu_pd(bj + 8), x2);
    x3 = _mm256_fmadd_pd(u, _mm256_loadu_pd(bj + 12), x3);
  }
  *s0 = _mm256_add_pd(x0, y0);
  *s1 = _mm256_add_pd(x1, y1);
  *s2 = _mm256_add_pd(x2, y2);
  *s3 = _mm256_add_pd(x3, y3);
}

void exact_mul_school_avx2(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  (void)scratch;  // the columns stay in registers
  if (a[0] > b[0]) {
    const ExactNum* const t = a;
    a = b;
    b = t;
  }
  const int la = a[0], lb = b[0], n = la + lb;
  assert(la >= 1 && lb >= 1 && n < SCHOOL_MAX);
  alignas(32) double bz[PAD + (SCHOOL_MAX - 1) + PAD + 1];
  pad_copy(b, lb, bz);
  __m256d s0, s1, s2, s3;
  if (n <= BLOCK) {
    // One block, columns 1 ... 16; each row once, so a_i is converted as it comes.
    block_columns(bz, 1, 1, la, [a](int i) { return _mm256_set1_pd((double)a[i]); }, &s0, &s1, &s2, &s3);
    exact_school_carry16_avx2(s0, s1, s2, s3, dst, n);
    return;
  }
  alignas(32) double ad[SCHOOL_MAX + 3];
  limbs_to_doubles(a + 1, la, ad + 1);
  const auto row = [&ad](int i) { return _mm256_broadcast_sd(ad + i); };
  // t[i]: reduced place i, for the places 1 ... 16 * blocks.
  alignas(32) int32_t t[1 + (SCHOOL_MAX - 1) + BLOCK];
  __m256d q = _mm256_setzero_pd(), e = q;
  for (int c = 1 + (n - 1) / BLOCK * BLOCK; c >= 1; c -= BLOCK) {
    // Rows with a product in columns c ... c+15: c - lb <= i <= c + 14.
    const int i0 = c - lb > 1 ? c - lb : 1;
    const int i1 = c + BLOCK - 2 < la ? c + BLOCK - 2 : la;
    block_columns(bz, c, i0, i1, row, &s0, &s1, &s2, &s3);
    exact_school_reduce_avx2(s0, s1, s2, s3, &q, &e, t + c);
  }
  exact_school_settle_avx2(t, dst, n);
}
