// SPDX-License-Identifier: MIT
// Round-and-carry runs of the avx2 tier: the wide twins of the runs in
// transform.cpp, run by them where cpu_tier() is CPU_TIER_AVX2.
//
// The frame is the portable runs' (bignum/round_run.h): the same stretches,
// the same places left to the scalar steps, the same redo, and the same
// round-off check in the carry pass: a value whose |x| is not below 2^51 (an
// infinity or a NaN included) is carried as 0, and the whole run is checked
// before the redo and before any carry becomes an integer.  Two things
// differ.  The chains start from guesses, not from 0: a warm-up through the four places above each
// stretch, which in a whole run of the program reached the true carry every
// time, so that the redo has nothing to do.  And the eight stretches are the
// lanes of two registers of four doubles: four consecutive places of each
// stretch are loaded and transposed, so that one register holds the same step
// of four stretches, and the four steps are taken in place order.  Each lane
// does the scalar step's IEEE operations in the scalar order, with the carry
// held as a double (an integer below 2^53, so nothing is lost):
//   v = y + carry [+ acc],  q = trunc(v * 1/base),  place = trunc(v) - base q,
// y = x + 0.5 for a rounded place (x = w * scale) and y = x for an exact
// column (an integer, so that trunc(v) = v there).  The place values and the
// carries are those of the scalar steps; they go out as the low words of
// place + 1.5 * 2^52 (see pair_words), transposed by 32-bit shuffles.  The
// check takes the distances the portable pass takes: x rounded to nearest by
// vroundpd, for |x| < 2^51 the scalar step's (x + 1.5 * 2^52) - 1.5 * 2^52,
// and the square root of the largest squared distance.  No fused multiply-add.
#include <cmath>

#include <immintrin.h>

#include "bignum/round_run.h"
#include "bignum/transform.h"

static_assert(ROUND_CHAINS == 8, "the wide pass holds the stretches in two registers of four");

// Two places t = 2j, 2j + 1 of each of four stretches k: x[0], x[1] with lane
// k holding p_k[2j], p_k[2j + 1].  A load and a half broadcast to both halves
// per pair of stretches, blended, then in-lane unpacks (nothing crosses lanes).
static inline void load_pair(const double* const p[4], int j, __m256d x[2]) {
  __m256d a, b;  // a = p0[2j] p0[2j+1] p2[2j] p2[2j+1], b the same of p1 and p3
  if (j == 0) {
    a = _mm256_blend_pd(_mm256_loadu_pd(p[0]), _mm256_broadcast_pd((const __m128d*)p[2]), 0xc);
    b = _mm256_blend_pd(_mm256_loadu_pd(p[1]), _mm256_broadcast_pd((const __m128d*)p[3]), 0xc);
  } else {
    a = _mm256_blend_pd(_mm256_broadcast_pd((const __m128d*)(p[0] + 2)), _mm256_loadu_pd(p[2]), 0xc);
    b = _mm256_blend_pd(_mm256_broadcast_pd((const __m128d*)(p[1] + 2)), _mm256_loadu_pd(p[3]), 0xc);
  }
  x[0] = _mm256_unpacklo_pd(a, b);
  x[1] = _mm256_unpackhi_pd(a, b);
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

// The place values v0, v1 of steps t = 2j, 2j + 1 (integers of magnitude
// below 2^31) as 32-bit words: v + 1.5 * 2^52 is exact and its low 32 bits are
// the integer in two's complement, what cvttpd2dq gives.  The result holds
// v0[k] v0[k+1] v1[k] v1[k+1] for k = 0 in the low half and k = 2 in the high.
static inline __m256 pair_words(__m256d v0, __m256d v1) {
  const __m256d magic = _mm256_set1_pd(ROUND_MAGIC);
  return _mm256_shuffle_ps(_mm256_castpd_ps(_mm256_add_pd(v0, magic)), _mm256_castpd_ps(_mm256_add_pd(v1, magic)),
                           _MM_SHUFFLE(2, 0, 2, 0));
}
// Stores the words of steps 0, 1 (w01) and 2, 3 (w23) at p_k[0 .. 3].
static inline void store_places(int32_t* const p[4], __m256 w01, __m256 w23) {
  const __m256 r02 = _mm256_shuffle_ps(w01, w23, _MM_SHUFFLE(2, 0, 2, 0));  // stretch 0 | stretch 2
  const __m256 r13 = _mm256_shuffle_ps(w01, w23, _MM_SHUFFLE(3, 1, 3, 1));  // stretch 1 | stretch 3
  _mm_storeu_ps((float*)p[0], _mm256_castps256_ps128(r02));
  _mm_storeu_ps((float*)p[2], _mm256_extractf128_ps(r02, 1));
  _mm_storeu_ps((float*)p[1], _mm256_castps256_ps128(r13));
  _mm_storeu_ps((float*)p[3], _mm256_extractf128_ps(r13, 1));
}
static inline void store_places(int16_t* const p[4], __m256 w01, __m256 w23) {
  const __m256i r02 = _mm256_castps_si256(_mm256_shuffle_ps(w01, w23, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i r13 = _mm256_castps_si256(_mm256_shuffle_ps(w01, w23, _MM_SHUFFLE(3, 1, 3, 1)));
  // Place values of base 10000 fit 16 bits: the saturating pack keeps them.
  const __m256i w = _mm256_packs_epi32(r02, r13);  // stretches 0, 1 | 2, 3
  const __m128i lo = _mm256_castsi256_si128(w), hi = _mm256_extracti128_si256(w, 1);
  _mm_storel_epi64((__m128i*)p[0], lo);
  _mm_storel_epi64((__m128i*)p[1], _mm_unpackhi_epi64(lo, lo));
  _mm_storel_epi64((__m128i*)p[2], hi);
  _mm_storel_epi64((__m128i*)p[3], _mm_unpackhi_epi64(hi, hi));
}

// Checked: rounded places (x + 0.5, round-off check), else exact columns.
// acc: accumulator words added at their place, or null.  step and half are the
// scalar steps, for a run of fewer than ROUND_MIN_RUN places and for the
// places outside the side-by-side pass and the redo.
template <bool Checked, int Base, typename Limb, typename Step, typename Half>
static int64_t round_run_wide(const double* w, double scale, int64_t carry, const Limb* acc, Limb* out,
                                        int hi, int lo, Step step, Half half) {
  if (hi - lo + 1 < ROUND_MIN_RUN) return round_run_places<Checked>(w, scale, carry, out, hi, lo, step);
  int start[ROUND_CHAINS + 1];
  const int len = round_run_stretches(hi, lo, start);

  const __m256d vscale = _mm256_set1_pd(scale), vhalf = _mm256_set1_pd(0.5);
  const __m256d vinv = _mm256_set1_pd(Base == EXACT_BASE ? EXACT_BASE_INV : TRUNC_BASE_INV), vbase = _mm256_set1_pd((double)Base);
  const __m256d vsign = _mm256_set1_pd(-0.0), vrange = _mm256_set1_pd(ROUND_RANGE);
  // The check in the carry pass: x is carried as 0 where |x| is not below 2^51
  // (an infinity or a NaN included: the compare is false), so that no lane
  // ever holds a value an integer cannot; in_range keeps whether every x was.
  const auto in_range_of = [vsign, vrange](__m256d x) {
    return _mm256_cmp_pd(_mm256_andnot_pd(vsign, x), vrange, _CMP_LT_OQ);
  };
  __m256d e2max = _mm256_setzero_pd(), in_range = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  // The warm-up: each lane's chain first runs, from a carry of 0, through the
  // four places above its stretch (the last four of the stretch before, len >=
  // 4), storing nothing.  The carry it reaches is its guess of the carry into
  // the stretch, the true one unless a carry difference outlived four places;
  // round_run_finish redoes a stretch only where they differ.  Lane 0 reads
  // places of its own stretch instead and then takes the true carry.
  __m256d c[2];
  for (int h = 0; h < 2; ++h) {
    const double* pw[4];
    const Limb* pa[4];
    for (int k = 0; k < 4; ++k) {
      const int first = 4 * h + k == 0 ? start[0] - 3 : start[4 * h + k] + 1;
      pw[k] = w + first;
      pa[k] = acc != nullptr ? acc + first : nullptr;  // no offset from a null pointer
    }
    __m256d x[4], a[4], g = _mm256_setzero_pd();
    load_pair(pw, 0, x);
    load_pair(pw, 1, x + 2);
    if (acc != nullptr) load_acc(pa, a);
    for (int t = 3; t >= 0; --t) {
      __m256d y = _mm256_mul_pd(x[t], vscale);
      // Checked in their own stretch's pass below; here only kept in range.
      if (Checked) y = _mm256_add_pd(_mm256_and_pd(y, in_range_of(y)), vhalf);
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
        pa[k] = acc != nullptr ? acc + start[4 * h + k] - i - 3 : nullptr;
        po[k] = out + start[4 * h + k] - i - 3;
      }
      __m256d a[4];
      if (acc != nullptr) load_acc(pa, a);
      __m256 words[2];
      for (int j = 1; j >= 0; --j) {
        __m256d x[2], v[2];
        load_pair(pw, j, x);  // x[s]: place start - i - 3 + 2j + s of each stretch
        for (int s = 1; s >= 0; --s) {
          __m256d y = _mm256_mul_pd(x[s], vscale);
          if (Checked) {
            const __m256d ok = in_range_of(y);
            y = _mm256_and_pd(y, ok);
            in_range = _mm256_and_pd(in_range, ok);
            const __m256d e = _mm256_sub_pd(y, _mm256_round_pd(y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
            e2max = _mm256_max_pd(e2max, _mm256_mul_pd(e, e));
            y = _mm256_add_pd(y, vhalf);
          }
          __m256d u = _mm256_add_pd(y, c[h]);
          if (acc != nullptr) u = _mm256_add_pd(u, a[2 * j + s]);
          const __m256d q = _mm256_round_pd(_mm256_mul_pd(u, vinv), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
          // An exact column is an integer below 2^53 and so is u: trunc(u) = u.
          const __m256d tu = Checked ? _mm256_round_pd(u, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC) : u;
          v[s] = _mm256_sub_pd(tu, _mm256_mul_pd(vbase, q));
          c[h] = q;
        }
        words[j] = pair_words(v[0], v[1]);
      }
      store_places(po, words[0], words[1]);
    }
  }
  int64_t cs[ROUND_CHAINS];
  for (int h = 0; h < 2; ++h) {
    alignas(32) double t[4];
    _mm256_store_pd(t, c[h]);
    for (int k = 0; k < 4; ++k) cs[4 * h + k] = (int64_t)t[k];
  }
  // The places left by the scalar steps, which check them too; the check of
  // the whole run comes before the redo.
  double worst = 0;
  if (Checked) {
    alignas(32) double e2[4];
    alignas(32) int64_t ok[4];
    _mm256_store_pd(e2, e2max);
    _mm256_store_si256((__m256i*)ok, _mm256_castpd_si256(in_range));
    for (int k = 0; k < 4; ++k) round_run_lane(e2[k], ok[k] != 0, &worst);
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
