// The add pass of exact_add_shifted with AVX2: the wide twin of
// exact_add_run_portable, chosen by exact_add_shifted on CPUs that have AVX2.
//
// Eight limbs j-7 ... j are added lane by lane (sums below 2 * 100000, so no
// lane overflows).  Which of them pass a carry on is then a question about two
// bit masks, read from lane k as bit 7 - k so that bit i is limb j - i:
//   g: the sum is 100000 or more (a carry leaves whatever comes in),
//   p: the sum is 99999 (a carry leaves only if one comes in).
// The carries into the eight limbs are then one integer addition: the carry
// into bit 0 and every bit after a g bit start a carry, an addition of p lets
// it run up through the p bits, and (((g << 1) | c) + p) ^ p marks every limb
// that receives one; bit 8 of the sum is the carry out of limb j - 7.  Each
// limb adds its incoming carry and drops 100000 where it reaches it.  The
// chain from one group to the next is that one addition and a shift.
#include <cassert>

#include "series/series.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

__attribute__((target("avx2"))) int exact_add_run_avx2(ExactNum* X, const ExactNum* Y, int n, int o) {
  assert(o >= 0 && o < n);
  const __m256i nines = _mm256_set1_epi32(99999), base = _mm256_set1_epi32(100000);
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
    c = s >= 100000;
    X[j] = c ? s - 100000 : s;
  }
  return c;
}

#else

// Other architectures: never chosen; the portable pass.
int exact_add_run_avx2(ExactNum* X, const ExactNum* Y, int n, int o) { return exact_add_run_portable(X, Y, n, o); }

#endif
