// SPDX-License-Identifier: MIT
// The carry steps of the avx2 schoolbook (contracts in bignum/exact_school_avx2.h),
// built without fused multiply-adds: the reduction's products and differences
// are separate, exact operations on integers below 2^53.
//
// The steps have no chain from place to place but the one integer addition per
// eight places that settles the carries, so a product's carry pass costs
// about as much whatever its length; the place-by-place chain it replaces
// waited for a multiplication at every place.
#include <cassert>
#include <cstring>

#include "bignum/exact_school_avx2.h"

// [x1, x2, x3, y0]: the places one further on, the last from the register below.
static inline __m256d next_places(__m256d x, __m256d y) {
  return _mm256_shuffle_pd(x, _mm256_permute2f128_pd(x, y, 0x21), 0x5);
}

// t of the four places of c; *q and *e hold the quotients of the four places
// after them on entry and of these on return.
static inline __m256d reduce4(__m256d c, __m256d* q, __m256d* e) {
  const __m256d inv = _mm256_set1_pd(EXACT_BASE_INV), base = _mm256_set1_pd(EXACT_BASE);
  const __m256d qc = _mm256_round_pd(_mm256_mul_pd(c, inv), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  const __m256d u = _mm256_add_pd(_mm256_sub_pd(c, _mm256_mul_pd(qc, base)), next_places(qc, *q));
  const __m256d eu = _mm256_round_pd(_mm256_mul_pd(u, inv), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  const __m256d t = _mm256_add_pd(_mm256_sub_pd(u, _mm256_mul_pd(eu, base)), next_places(eu, *e));
  *q = qc;
  *e = eu;
  return t;
}

// Eight reduced places x (lane k: place i + k) with the carries into them
// settled: bit j of `in` says a carry enters place i + 7 - j.
static inline __m256i settle8(__m256i x, unsigned in) {
  const __m256i nines = _mm256_set1_epi32(EXACT_MAX_LIMB), base = _mm256_set1_epi32(EXACT_BASE);
  const __m256i bit_of_lane = _mm256_setr_epi32(128, 64, 32, 16, 8, 4, 2, 1);  // lane k: bit 7 - k
  const __m256i cin = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32((int)in), bit_of_lane), bit_of_lane);
  const __m256i v = _mm256_sub_epi32(x, cin);  // cin is -1 where a carry enters
  return _mm256_sub_epi32(v, _mm256_and_si256(_mm256_cmpgt_epi32(v, nines), base));
}

// The g and p masks of eight reduced places, bit j for lane 7 - j.
static inline void masks8(__m256i x, unsigned* g, unsigned* p) {
  const __m256i nines = _mm256_set1_epi32(EXACT_MAX_LIMB);
  const __m256i r = _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
  *g = (unsigned)_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(r, nines)));
  *p = (unsigned)_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(r, nines)));
}

void exact_school_carry16_avx2(__m256d c0, __m256d c1, __m256d c2, __m256d c3, ExactNum* dst, int n) {
  assert(n >= 2 && n <= 16);
  __m256d q = _mm256_setzero_pd(), e = q;
  const __m128i t3 = _mm256_cvttpd_epi32(reduce4(c3, &q, &e));
  const __m128i t2 = _mm256_cvttpd_epi32(reduce4(c2, &q, &e));
  const __m128i t1 = _mm256_cvttpd_epi32(reduce4(c1, &q, &e));
  const __m128i t0 = _mm256_cvttpd_epi32(reduce4(c0, &q, &e));
  const __m256i hi = _mm256_inserti128_si256(_mm256_castsi128_si256(t0), t1, 1);  // places 1 .. 8
  const __m256i lo = _mm256_inserti128_si256(_mm256_castsi128_si256(t2), t3, 1);  // places 9 .. 16
  // Sixteen places in one addition: bit j of g, p and in is place 16 - j.
  unsigned gh, ph, gl, pl;
  masks8(hi, &gh, &ph);
  masks8(lo, &gl, &pl);
  const unsigned g = gh << 8 | gl, p = ph << 8 | pl;
  const unsigned in = ((g << 1) + p) ^ p;
  assert((((g << 1) + p) >> 16) == 0);  // no carry leaves place 1
  const __m256i vh = settle8(hi, in >> 8), vl = settle8(lo, in & 0xff);
  // Limb 1 zero: every place is stored one word lower, limb 1 over the length word.
  const int shift = _mm256_cvtsi256_si32(vh) == 0;
  ExactNum* const out = dst + 1 - shift;  // place i at out[i - 1]
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  _mm256_maskstore_epi32(out, _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane), vh);
  _mm256_maskstore_epi32(out + 8, _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 8), lane), vl);
  dst[0] = n - shift;
}

void exact_school_reduce_avx2(__m256d c0, __m256d c1, __m256d c2, __m256d c3, __m256d* q, __m256d* e, int32_t* t) {
  _mm_storeu_si128((__m128i*)(t + 12), _mm256_cvttpd_epi32(reduce4(c3, q, e)));
  _mm_storeu_si128((__m128i*)(t + 8), _mm256_cvttpd_epi32(reduce4(c2, q, e)));
  _mm_storeu_si128((__m128i*)(t + 4), _mm256_cvttpd_epi32(reduce4(c1, q, e)));
  _mm_storeu_si128((__m128i*)t, _mm256_cvttpd_epi32(reduce4(c0, q, e)));
}

void exact_school_settle_avx2(const int32_t* t, ExactNum* dst, int n) {
  assert(n >= 2);
  unsigned carry = 0;
  int i = n;
  for (; i >= 8; i -= 8) {
    const __m256i x = _mm256_loadu_si256((const __m256i*)(t + i - 7));
    unsigned g, p;
    masks8(x, &g, &p);
    const unsigned sum = ((g << 1) | carry) + p;
    carry = sum >> 8;
    _mm256_storeu_si256((__m256i*)(dst + i - 7), settle8(x, (sum ^ p) & 0xff));
  }
  for (; i >= 1; --i) {
    const int32_t v = t[i] + (int32_t)carry;
    carry = v > EXACT_MAX_LIMB;
    dst[i] = carry ? v - EXACT_BASE : v;
  }
  assert(carry == 0);
  if (dst[1] == 0) {
    std::memmove(dst + 1, dst + 2, sizeof(ExactNum) * (n - 1));
    dst[0] = n - 1;
  } else {
    dst[0] = n;
  }
}
