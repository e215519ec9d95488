// SPDX-License-Identifier: MIT
// Round-and-carry runs of the avx2 tier: the wide twins of the runs in
// transform.cpp, run by them where cpu_tier() is CPU_TIER_AVX2.
//
// The frame is the portable runs' (bignum/round_run.h): the same eight
// stretches, the same places left to the scalar steps, the same check and redo.
// The side-by-side pass differs: the eight stretches are the lanes of two
// registers of four doubles.  Four consecutive places of each stretch are
// loaded and transposed, so that one register holds the same step of four
// stretches, and the four steps are taken in place order.  Each lane does the
// scalar step's IEEE operations in the scalar order, with the carry held as a
// double (an integer below 2^53, so nothing is lost), and the check keeps the
// largest squared distance and whether every |x| was in range, as the portable pass does:
//   v = y + carry [+ acc],  q = trunc(v * 1/base),  place = trunc(v) - base q,
// y = x + 0.5 for a rounded place (x = w * scale) and y = x for an exact
// column.  The place values and the carries are those of the scalar steps, and
// the round-off check takes the same distances (x rounded to nearest by
// vroundpd, which for |x| < 2^51 is the scalar step's (x + 1.5 * 2^52) - 1.5 * 2^52).
// No fused multiply-add.
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "bignum/round_run.h"
#include "bignum/transform.h"

static_assert(ROUND_CHAINS == 8, "the wide pass holds the stretches in two registers of four");

// d[t][r] := s[r][t] for four registers of four doubles.
static inline void transpose4(const __m256d s[4], __m256d d[4]) {
  const __m256d t0 = _mm256_unpacklo_pd(s[0], s[1]), t1 = _mm256_unpackhi_pd(s[0], s[1]);
  const __m256d t2 = _mm256_unpacklo_pd(s[2], s[3]), t3 = _mm256_unpackhi_pd(s[2], s[3]);
  d[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
  d[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
  d[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
  d[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// Four limbs from p on, as doubles.
static inline __m256d load_limbs(const int32_t* p) {
  return _mm256_cvtepi32_pd(_mm_loadu_si128((const __m128i*)p));
}
static inline __m256d load_limbs(const int16_t* p) {
  int64_t u;
  std::memcpy(&u, p, sizeof u);
  return _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_cvtsi64_si128(u)));
}
// Four place values (integers of the limb's range) stored from p on.
static inline void store_limbs(int32_t* p, __m256d v) {
  _mm_storeu_si128((__m128i*)p, _mm256_cvttpd_epi32(v));
}
static inline void store_limbs(int16_t* p, __m256d v) {
  const __m128i q = _mm_packs_epi32(_mm256_cvttpd_epi32(v), _mm_setzero_si128());
  const int64_t u = _mm_cvtsi128_si64(q);
  std::memcpy(p, &u, sizeof u);
}

// Checked: rounded places (x + 0.5, round-off check), else exact columns.
// acc: accumulator words added at their place, or null.  step and half are the
// scalar steps, for the places outside the side-by-side pass and for the redo.
template <bool Checked, int Base, typename Limb, typename Step, typename Half>
static int64_t round_run_wide(const double* w, double scale, int64_t carry, const Limb* acc, Limb* out,
                                        int hi, int lo, Step step, Half half) {
  if (hi - lo + 1 < ROUND_MIN_RUN) return round_run_places<Checked>(w, scale, carry, out, hi, lo, step);
  int start[ROUND_CHAINS];
  const int len = round_run_stretches(hi, lo, start);

  const __m256d vscale = _mm256_set1_pd(scale), vhalf = _mm256_set1_pd(0.5);
  const __m256d vinv = _mm256_set1_pd(Base == EXACT_BASE ? EXACT_BASE_INV : TRUNC_BASE_INV), vbase = _mm256_set1_pd((double)Base);
  const __m256d vsign = _mm256_set1_pd(-0.0);  // the sign bit alone
  const __m256d vrange = _mm256_set1_pd(ROUND_RANGE);
  __m256d e2max = _mm256_setzero_pd(), in_range = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  __m256d c[2] = {_mm256_setr_pd((double)carry, 0, 0, 0), _mm256_setzero_pd()};
  int i = 0;
  for (; i + 4 <= len; i += 4) {
    for (int h = 0; h < 2; ++h) {
      // Lane k: stretch 4h + k, places start - i - 3 ... start - i.
      __m256d s[4], x[4], a[4];
      for (int k = 0; k < 4; ++k) s[k] = _mm256_loadu_pd(w + start[4 * h + k] - i - 3);
      transpose4(s, x);  // x[t]: place start - i - 3 + t of each stretch
      if (acc != nullptr) {
        for (int k = 0; k < 4; ++k) s[k] = load_limbs(acc + start[4 * h + k] - i - 3);
        transpose4(s, a);
      }
      __m256d v[4];
      for (int t = 3; t >= 0; --t) {
        __m256d y = _mm256_mul_pd(x[t], vscale);
        if (Checked) {
          const __m256d ok = _mm256_cmp_pd(_mm256_andnot_pd(vsign, y), vrange, _CMP_LT_OQ);  // false for NaN
          y = _mm256_and_pd(y, ok);
          in_range = _mm256_and_pd(in_range, ok);
          const __m256d e = _mm256_sub_pd(y, _mm256_round_pd(y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
          e2max = _mm256_max_pd(e2max, _mm256_mul_pd(e, e));
          y = _mm256_add_pd(y, vhalf);
        }
        __m256d u = _mm256_add_pd(y, c[h]);
        if (acc != nullptr) u = _mm256_add_pd(u, a[t]);
        const __m256d q = _mm256_round_pd(_mm256_mul_pd(u, vinv), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        v[t] = _mm256_sub_pd(_mm256_round_pd(u, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _mm256_mul_pd(vbase, q));
        c[h] = q;
      }
      transpose4(v, s);  // s[k]: the four place values of stretch 4h + k
      for (int k = 0; k < 4; ++k) store_limbs(out + start[4 * h + k] - i - 3, s[k]);
    }
  }
  int64_t cs[ROUND_CHAINS];
  for (int h = 0; h < 2; ++h) {
    alignas(32) double t[4];
    _mm256_store_pd(t, c[h]);
    for (int k = 0; k < 4; ++k) cs[4 * h + k] = (int64_t)t[k];
  }
  double worst = 0;
  if (Checked) {
    alignas(32) double e2[4];
    const int ok = _mm256_movemask_pd(in_range);
    _mm256_store_pd(e2, e2max);
    for (int k = 0; k < 4; ++k) round_run_lane(e2[k], (ok >> k) & 1, &worst);
  }
  return round_run_finish<Checked>(w, scale, cs, out, lo, start, len, i, worst, step, half);
}

int64_t exact_round_run_avx2(const double* w, double scale, int64_t carry, int32_t* out, int hi, int lo) {
  return round_run_wide<true, EXACT_BASE>(
      w, scale, carry, (const int32_t*)nullptr, out, hi, lo,
      [](double x, int, int64_t* c, double* worst) { return exact_round_place(x, c, worst); },
      [](double y, int, int64_t* c) { return exact_carry_half(y, c); });
}

int64_t trunc_round_run_avx2(const double* w, double scale, int64_t carry, int16_t* out, int hi, int lo) {
  return round_run_wide<true, TRUNC_BASE>(
      w, scale, carry, (const int16_t*)nullptr, out, hi, lo,
      [](double x, int, int64_t* c, double* worst) { return trunc_round_place(x, c, worst); },
      [](double y, int, int64_t* c) { return trunc_carry_half(y, c); });
}

int64_t exact_round_run_acc_avx2(const double* w, double scale, int64_t carry, const int32_t* acc, int32_t* out,
                                 int hi, int lo) {
  return round_run_wide<true, EXACT_BASE>(
      w, scale, carry, acc, out, hi, lo,
      [acc](double x, int p, int64_t* c, double* worst) { return exact_round_place(x, acc[p], c, worst); },
      [acc](double y, int p, int64_t* c) { return exact_carry_half(y, acc[p], c); });
}

int64_t trunc_round_run_acc_avx2(const double* w, double scale, int64_t carry, const int16_t* acc, int16_t* out,
                                 int hi, int lo) {
  return round_run_wide<true, TRUNC_BASE>(
      w, scale, carry, acc, out, hi, lo,
      [acc](double x, int p, int64_t* c, double* worst) { return trunc_round_place(x, acc[p], c, worst); },
      [acc](double y, int p, int64_t* c) { return trunc_carry_half(y, acc[p], c); });
}

int64_t exact_carry_run_avx2(const double* col, int64_t carry, int32_t* out, int hi, int lo) {
  return round_run_wide<false, EXACT_BASE>(
      col, 1.0, carry, (const int32_t*)nullptr, out, hi, lo,
      [](double x, int, int64_t* c, double*) { return exact_carry_place(x, c); },
      [](double x, int, int64_t* c) { return exact_carry_place(x, c); });
}
