// SPDX-License-Identifier: MIT
// Round-and-carry runs of the avx2 tier: the wide twins of the runs in
// transform.cpp, run by them where cpu_tier() is CPU_TIER_AVX2.
//
// The frame is the portable runs' (bignum/round_run.h): the same eight
// stretches, the same places left to the scalar steps, the same check and redo.
// The chains start from guesses, not from 0: a warm-up through the four places
// above each stretch, which in a whole run of the program reached the true
// carry every time, so that the redo has nothing to do (see the warm-up below).
// The side-by-side pass differs: the eight stretches are the lanes of two
// registers of four doubles.  Four consecutive places of each stretch are
// loaded and transposed, so that one register holds the same step of four
// stretches, and the four steps are taken in place order.  Each lane does the
// scalar step's IEEE operations in the scalar order, with the carry held as a
// double (an integer below 2^53, so nothing is lost):
//   v = y + carry [+ acc],  q = trunc(v * 1/base),  place = trunc(v) - base q,
// y = x + 0.5 for a rounded place (x = w * scale) and y = x for an exact
// column (an integer, so that trunc(v) = v there).  The place values and the
// carries are those of the scalar steps.  The round-off check keeps per lane
// the largest squared distance, as the portable pass does, with x rounded to
// nearest by vroundpd (for |x| < 2^51 the scalar step's
// (x + 1.5 * 2^52) - 1.5 * 2^52), and whether some |x| was not below 2^51; a
// lane that saw one stops the run at the end of the pass, before any of its
// carries is converted to an integer (the out-of-range values themselves are
// carried on as doubles, where nothing can trap).  The place values go out as
// the low words of v + 1.5 * 2^52 (see transpose_words), transposed by 32-bit
// shuffles.  No fused multiply-add.
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "bignum/round_run.h"
#include "bignum/transform.h"

static_assert(ROUND_CHAINS == 8, "the wide pass holds the stretches in two registers of four");

// x[t] := place p_k[t] of each of the four stretches k, lane k: four loads, four
// loads of a half broadcast to both halves, blends and in-lane unpacks (no
// lane-crossing shuffle).
static inline void load_places(const double* const p[4], __m256d x[4]) {
  // a = p0[0] p0[1] p2[0] p2[1], b = p1[0] p1[1] p3[0] p3[1], c and d the same at [2], [3].
  const __m256d a = _mm256_blend_pd(_mm256_loadu_pd(p[0]), _mm256_broadcast_pd((const __m128d*)p[2]), 0xc);
  const __m256d b = _mm256_blend_pd(_mm256_loadu_pd(p[1]), _mm256_broadcast_pd((const __m128d*)p[3]), 0xc);
  const __m256d c = _mm256_blend_pd(_mm256_broadcast_pd((const __m128d*)(p[0] + 2)), _mm256_loadu_pd(p[2]), 0xc);
  const __m256d d = _mm256_blend_pd(_mm256_broadcast_pd((const __m128d*)(p[1] + 2)), _mm256_loadu_pd(p[3]), 0xc);
  x[0] = _mm256_unpacklo_pd(a, b);
  x[1] = _mm256_unpackhi_pd(a, b);
  x[2] = _mm256_unpacklo_pd(c, d);
  x[3] = _mm256_unpackhi_pd(c, d);
}

// a[t] := accumulator word p_k[t] of each of the four stretches k, lane k, as
// doubles: the 4 x 4 words transposed as 32-bit integers, then converted.
static inline __m128i load4(const int32_t* p) { return _mm_loadu_si128((const __m128i*)p); }
static inline __m128i load4(const int16_t* p) { return _mm_cvtepi16_epi32(_mm_loadl_epi64((const __m128i*)p)); }
template <typename Limb>
static inline void load_acc(const Limb* const p[4], __m256d a[4]) {
  const __m128i r0 = load4(p[0]), r1 = load4(p[1]), r2 = load4(p[2]), r3 = load4(p[3]);
  const __m128i u0 = _mm_unpacklo_epi32(r0, r1), u1 = _mm_unpacklo_epi32(r2, r3);
  const __m128i u2 = _mm_unpackhi_epi32(r0, r1), u3 = _mm_unpackhi_epi32(r2, r3);
  a[0] = _mm256_cvtepi32_pd(_mm_unpacklo_epi64(u0, u1));
  a[1] = _mm256_cvtepi32_pd(_mm_unpackhi_epi64(u0, u1));
  a[2] = _mm256_cvtepi32_pd(_mm_unpacklo_epi64(u2, u3));
  a[3] = _mm256_cvtepi32_pd(_mm_unpackhi_epi64(u2, u3));
}

// Stores place values v[t] (lane k: place p_k[t] of stretch k) at p_k[0 .. 3].
// Each v[t] holds integers of magnitude below 2^31; v + 1.5 * 2^52 is exact
// and its low 32 bits are the integer in two's complement, what cvttpd2dq
// would give, so the transposition is a 32-bit shuffle of those words.
static inline void transpose_words(const __m256d v[4], __m256* rows02, __m256* rows13) {
  const __m256d magic = _mm256_set1_pd(ROUND_MAGIC);
  const __m256 q0 = _mm256_castpd_ps(_mm256_add_pd(v[0], magic)), q1 = _mm256_castpd_ps(_mm256_add_pd(v[1], magic));
  const __m256 q2 = _mm256_castpd_ps(_mm256_add_pd(v[2], magic)), q3 = _mm256_castpd_ps(_mm256_add_pd(v[3], magic));
  // s01 = v0[k] v0[k+1] v1[k] v1[k+1], s23 likewise, k = 0 in the low half and 2 in the high.
  const __m256 s01 = _mm256_shuffle_ps(q0, q1, _MM_SHUFFLE(2, 0, 2, 0));
  const __m256 s23 = _mm256_shuffle_ps(q2, q3, _MM_SHUFFLE(2, 0, 2, 0));
  *rows02 = _mm256_shuffle_ps(s01, s23, _MM_SHUFFLE(2, 0, 2, 0));  // stretch 0 | stretch 2
  *rows13 = _mm256_shuffle_ps(s01, s23, _MM_SHUFFLE(3, 1, 3, 1));  // stretch 1 | stretch 3
}
static inline void store_places(int32_t* const p[4], const __m256d v[4]) {
  __m256 r02, r13;
  transpose_words(v, &r02, &r13);
  _mm_storeu_ps((float*)p[0], _mm256_castps256_ps128(r02));
  _mm_storeu_ps((float*)p[2], _mm256_extractf128_ps(r02, 1));
  _mm_storeu_ps((float*)p[1], _mm256_castps256_ps128(r13));
  _mm_storeu_ps((float*)p[3], _mm256_extractf128_ps(r13, 1));
}
static inline void store_places(int16_t* const p[4], const __m256d v[4]) {
  __m256 r02, r13;
  transpose_words(v, &r02, &r13);
  // Place values of base 10000 fit 16 bits: the saturating pack keeps them.
  const __m256i w = _mm256_packs_epi32(_mm256_castps_si256(r02), _mm256_castps_si256(r13));
  const __m128i lo = _mm256_castsi256_si128(w), hi = _mm256_extracti128_si256(w, 1);
  _mm_storel_epi64((__m128i*)p[0], lo);
  _mm_storel_epi64((__m128i*)p[1], _mm_unpackhi_epi64(lo, lo));
  _mm_storel_epi64((__m128i*)p[2], hi);
  _mm_storel_epi64((__m128i*)p[3], _mm_unpackhi_epi64(hi, hi));
}

// Checked: rounded places (x + 0.5, round-off check), else exact columns.
// acc: accumulator words added at their place, or null.  step and half are the
// scalar steps, for the places outside the side-by-side pass and for the redo.
template <bool Checked, int Base, typename Limb, typename Step, typename Half>
static int64_t round_run_wide(const double* w, double scale, int64_t carry, const Limb* acc, Limb* out,
                                        int hi, int lo, Step step, Half half) {
  if (hi - lo + 1 < ROUND_MIN_RUN) return round_run_places<Checked>(w, scale, carry, out, hi, lo, step);
  int start[ROUND_CHAINS + 1];
  const int len = round_run_stretches(hi, lo, start);

  const __m256d vscale = _mm256_set1_pd(scale), vhalf = _mm256_set1_pd(0.5);
  const __m256d vinv = _mm256_set1_pd(Base == EXACT_BASE ? EXACT_BASE_INV : TRUNC_BASE_INV), vbase = _mm256_set1_pd((double)Base);
  const __m256d vsign = _mm256_set1_pd(-0.0);  // the sign bit alone
  const __m256d vrange = _mm256_set1_pd(ROUND_RANGE);
  __m256d e2max = _mm256_setzero_pd(), out_of_range = _mm256_setzero_pd();
  // The warm-up: each lane's chain first runs, from a carry of 0, through the
  // four places above its stretch (the last four of the stretch before, len >=
  // 4), storing and checking nothing.  The carry it reaches is its guess of the
  // carry into the stretch, the true one unless a carry difference outlived
  // four places; round_run_finish redoes a stretch only where they differ.
  // Values out of range are taken as 0 here (they are checked in their own
  // stretch), so that every guess converts to an integer.  Lane 0 reads places
  // of its own stretch instead and then takes the true carry.
  __m256d c[2];
  for (int h = 0; h < 2; ++h) {
    const double* pw[4];
    const Limb* pa[4];
    for (int k = 0; k < 4; ++k) {
      const int first = 4 * h + k == 0 ? start[0] - 3 : start[4 * h + k] + 1;
      pw[k] = w + first;
      pa[k] = acc + first;
    }
    __m256d x[4], a[4], g = _mm256_setzero_pd();
    load_places(pw, x);
    if (acc != nullptr) load_acc(pa, a);
    for (int t = 3; t >= 0; --t) {
      __m256d y = _mm256_mul_pd(x[t], vscale);
      if (Checked) {
        y = _mm256_and_pd(y, _mm256_cmp_pd(_mm256_andnot_pd(vsign, y), vrange, _CMP_LT_OQ));
        y = _mm256_add_pd(y, vhalf);
      }
      __m256d u = _mm256_add_pd(y, g);
      if (acc != nullptr) u = _mm256_add_pd(u, a[t]);
      g = _mm256_round_pd(_mm256_mul_pd(u, vinv), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    c[h] = g;
  }
  c[0] = _mm256_blend_pd(c[0], _mm256_set1_pd((double)carry), 1);
  int64_t guess[ROUND_CHAINS];
  for (int h = 0; h < 2; ++h) {
    alignas(32) double t[4];
    _mm256_store_pd(t, c[h]);
    for (int k = 0; k < 4; ++k) guess[4 * h + k] = (int64_t)t[k];
  }
  int i = 0;
  for (; i + 4 <= len; i += 4) {
    for (int h = 0; h < 2; ++h) {
      // Lane k: stretch 4h + k, places start - i - 3 ... start - i.
      const double* pw[4];
      const Limb* pa[4];
      Limb* po[4];
      for (int k = 0; k < 4; ++k) {
        pw[k] = w + start[4 * h + k] - i - 3;
        pa[k] = acc + start[4 * h + k] - i - 3;
        po[k] = out + start[4 * h + k] - i - 3;
      }
      __m256d x[4], a[4], v[4];
      load_places(pw, x);  // x[t]: place start - i - 3 + t of each stretch
      if (acc != nullptr) load_acc(pa, a);
      for (int t = 3; t >= 0; --t) {
        __m256d y = _mm256_mul_pd(x[t], vscale);
        if (Checked) {
          // |y| < 2^51 fails for an infinity or a NaN as well (unordered: true).
          out_of_range = _mm256_or_pd(out_of_range, _mm256_cmp_pd(_mm256_andnot_pd(vsign, y), vrange, _CMP_NLT_UQ));
          const __m256d e = _mm256_sub_pd(y, _mm256_round_pd(y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
          e2max = _mm256_max_pd(e2max, _mm256_mul_pd(e, e));
          y = _mm256_add_pd(y, vhalf);
        }
        __m256d u = _mm256_add_pd(y, c[h]);
        if (acc != nullptr) u = _mm256_add_pd(u, a[t]);
        const __m256d q = _mm256_round_pd(_mm256_mul_pd(u, vinv), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        // An exact column is an integer below 2^53 and so is u: trunc(u) = u.
        const __m256d tu = Checked ? _mm256_round_pd(u, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC) : u;
        v[t] = _mm256_sub_pd(tu, _mm256_mul_pd(vbase, q));
        c[h] = q;
      }
      store_places(po, v);
    }
  }
  double worst = 0;
  if (Checked) {
    // A lane that saw a value out of range stops the run here, before its
    // carries (then meaningless doubles) are converted to integers.
    if (_mm256_movemask_pd(out_of_range) != 0) transform_round_check(1.0);
    alignas(32) double e2[4];
    _mm256_store_pd(e2, e2max);
    for (int k = 0; k < 4; ++k) round_run_lane(e2[k], true, &worst);
  }
  int64_t cs[ROUND_CHAINS];
  for (int h = 0; h < 2; ++h) {
    alignas(32) double t[4];
    _mm256_store_pd(t, c[h]);
    for (int k = 0; k < 4; ++k) cs[4 * h + k] = (int64_t)t[k];
  }
  return round_run_finish<Checked>(w, scale, cs, guess, out, start, len, i, worst, step, half);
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
