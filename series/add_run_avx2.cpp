// SPDX-License-Identifier: MIT
// The add passes of exact_add_shifted and trunc_add_shifted, avx2 tier: the
// wide twins of exact_add_run_portable and trunc_add_run_portable, run by
// exact_add_run and trunc_add_run where cpu_tier() names it.
//
// Eight limbs j-7 ... j are added lane by lane (sums below twice the base, so
// no lane overflows).  Which of them pass a carry on is then a question about two
// bit masks, read from lane k as bit 7 - k so that bit i is limb j - i:
//   g: the sum is the base or more (a carry leaves whatever comes in),
//   p: the sum is the base - 1 (a carry leaves only if one comes in).
// The carries into the eight limbs are then one integer addition: the carry
// into bit 0 and every bit after a g bit start a carry, an addition of p lets
// it run up through the p bits, and (((g << 1) | c) + p) ^ p marks every limb
// that receives one; bit 8 of the sum is the carry out of limb j - 7.  Each
// limb adds its incoming carry and drops the base where it reaches it.  The
// 32-bit limbs fill a register of eight; the 16-bit ones half of one.  The
// chain from one group to the next is that one addition and a shift.
#include <cassert>

#include <immintrin.h>

#include "series/series_internal.h"

int exact_add_run_avx2(ExactNum* X, const ExactNum* Y, int n, int o) {
  assert(o >= 0 && o < n);
  const __m256i nines = _mm256_set1_epi32(EXACT_MAX_LIMB), base = _mm256_set1_epi32(EXACT_BASE);
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i bit_of_lane = _mm256_setr_epi32(128, 64, 32, 16, 8, 4, 2, 1);  // lane k: bit 7 - k
  unsigned carry = 0;
  int j = n;
  for (; j - 7 > o; j -= 8) {
    const __m256i x = _mm256_loadu_si256((const __m256i*)(X + j - 7));
    const __m256i y = _mm256_loadu_si256((const __m256i*)(Y + j - 7 - o));
    const __m256i s = _mm256_add_epi32(x, y);
    const __m256i g = _mm256_permutevar8x32_epi32(_mm256_cmpgt_epi32(s, nines), reverse);
    const __m256i p = _mm256_permutevar8x32_epi32(_mm256_cmpeq_epi32(s, nines), reverse);
    const unsigned gm = (unsigned)_mm256_movemask_ps(_mm256_castsi256_ps(g));
    const unsigned pm = (unsigned)_mm256_movemask_ps(_mm256_castsi256_ps(p));
    const unsigned sum = ((gm << 1) | carry) + pm;
    const unsigned in = (sum ^ pm) & 0xff;  // bit i: a carry enters limb j - i
    carry = sum >> 8;
    const __m256i cin = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32((int)in), bit_of_lane), bit_of_lane);
    const __m256i v = _mm256_sub_epi32(s, cin);  // cin is -1 where a carry enters
    const __m256i over = _mm256_cmpgt_epi32(v, nines);
    _mm256_storeu_si256((__m256i*)(X + j - 7), _mm256_sub_epi32(v, _mm256_and_si256(over, base)));
  }
  int c = (int)carry;
  for (; j > o; j--) {
    const int32_t s = X[j] + Y[j - o] + c;
    c = s >= EXACT_BASE;
    X[j] = c ? s - EXACT_BASE : s;
  }
  return c;
}

int trunc_add_run_avx2(TruncNum* x, const TruncNum* y, int hi, int o) {
  assert(o >= 0 && o < hi);
  const __m128i nines = _mm_set1_epi16(TRUNC_MAX_LIMB), base = _mm_set1_epi16(TRUNC_BASE);
  // Bytes of the packed masks reversed in each half: g bits 0-7, p bits 8-15, bit i limb j - i.
  const __m128i reverse = _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  const __m128i bit_of_lane = _mm_setr_epi16(128, 64, 32, 16, 8, 4, 2, 1);  // lane k: bit 7 - k
  unsigned carry = 0;
  int j = hi;
  for (; j - 7 > o; j -= 8) {
    const __m128i a = _mm_loadu_si128((const __m128i*)(x + j - 7));
    const __m128i b = _mm_loadu_si128((const __m128i*)(y + j - 7 - o));
    const __m128i s = _mm_add_epi16(a, b);
    const __m128i gp = _mm_shuffle_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(s, nines), _mm_cmpeq_epi16(s, nines)), reverse);
    const unsigned m = (unsigned)_mm_movemask_epi8(gp);
    const unsigned gm = m & 0xff, pm = m >> 8;
    const unsigned sum = ((gm << 1) | carry) + pm;
    const unsigned in = (sum ^ pm) & 0xff;  // bit i: a carry enters limb j - i
    carry = sum >> 8;
    const __m128i cin = _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16((short)in), bit_of_lane), bit_of_lane);
    const __m128i v = _mm_sub_epi16(s, cin);  // cin is -1 where a carry enters
    const __m128i over = _mm_cmpgt_epi16(v, nines);
    _mm_storeu_si128((__m128i*)(x + j - 7), _mm_sub_epi16(v, _mm_and_si128(over, base)));
  }
  int c = (int)carry;
  for (; j > o; j--) {
    const int s = x[j] + y[j - o] + c;
    c = s >= TRUNC_BASE;
    x[j] = (TruncNum)(c ? s - TRUNC_BASE : s);
  }
  return c;
}
