// SPDX-License-Identifier: MIT
// Placement and pointwise products of the transform multiplications.
#include "bignum/transform.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/round_run.h"
#include "fft/cpu_tier.h"

int transform_length(int m) {
  assert(m >= 1 && m <= (1 << 30));
  int N = 2;
  while (N < m) N *= 2;
  return N;
}

void transform_place32_upper(double* area, int N, const int32_t* limbs, int k) {
  assert(k >= 0 && k <= N / 2);
  std::memset(area + N / 2, 0, sizeof(double) * (N / 2 - k));
  double* p = area + (N - k);
  for (int i = 0; i < k; ++i) p[i] = limbs[i];
}

void transform_place16_upper(double* area, int N, const int16_t* limbs, int k) {
  assert(k >= 0 && k <= N / 2);
  std::memset(area + N / 2, 0, sizeof(double) * (N / 2 - k));
  double* p = area + (N - k);
  for (int i = 0; i < k; ++i) p[i] = limbs[i];
}

void transform_mul_pointwise(double* work, const double* op, int N) {
  return cpu_tier_run([&]<CpuTier t>() {
    if constexpr (t >= CPU_TIER_AVX2)
      return transform_mul_pointwise_avx2(work, op, N);
    else
      return transform_mul_pointwise_portable(work, op, N);
  });
}

void transform_mul_pointwise_portable(double* work, const double* op, int N) {
  work[0] *= op[0];
  work[1] *= op[1];
  for (int i = 2; i < N; i += 2) {
    const double p = work[i], q = work[i + 1];
    const double u = op[i], w = op[i + 1];
    work[i] = p * u - q * w;
    work[i + 1] = q * u + p * w;
  }
}

// ---- Round-and-carry over a run of places: the portable side-by-side pass ----
//
// The frame is bignum/round_run.h.  This pass takes each stretch two places at
// a time: the pair is loaded, scaled, given its half and checked for round-off
// as one vector of two doubles (lane by lane the same IEEE operations as the
// scalar step), and the two carry steps follow in the order of the
// place-by-place loop.  The check keeps, per lane, the largest
// (x - round(x))^2 and whether every |x| was in range.

typedef double Pair __attribute__((vector_size(16)));
typedef int64_t PairBits __attribute__((vector_size(16)));  // the bits of a Pair

// step(x, p, &carry, &worst) is one round-and-carry step at the scaled value x
// of place p, half(y, p, &carry) its carry half at y = x + 0.5; p lets a step
// read an accumulator word of its place.  Checked is false for the exact
// columns of the schoolbook, which are carried, not rounded.  The output must
// not be read by the steps: places are redone after they are stored.
template <bool Checked, typename Limb, typename Step, typename Half>
static int64_t round_run(const double* w, double scale, int64_t carry, Limb* out, int hi, int lo, Step step,
                         Half half) {
  if (hi - lo + 1 < ROUND_MIN_RUN) return round_run_places<Checked>(w, scale, carry, out, hi, lo, step);
  int start[ROUND_CHAINS + 1];
  const int len = round_run_stretches(hi, lo, start);
  int64_t c[ROUND_CHAINS] = {carry};
  const Pair scale2 = {scale, scale}, half2 = {0.5, 0.5}, magic2 = {ROUND_MAGIC, ROUND_MAGIC};
  const PairBits magnitude2 = {INT64_MAX, INT64_MAX};  // all bits but the sign
  const Pair range2 = {ROUND_RANGE, ROUND_RANGE};
  Pair e2max = {0, 0};
  PairBits in_range = {-1, -1};
  int i = 0;
  for (; i + 1 < len; i += 2) {
    double y_next[ROUND_CHAINS];
    for (int r = 0; r < ROUND_CHAINS; ++r) {
      const int p = start[r] - i;  // places p and p - 1 of stretch r, as lanes 1 and 0
      Pair x;
      std::memcpy(&x, w + p - 1, sizeof x);
      x *= scale2;
      if (Checked) {
        const PairBits ok = (Pair)((PairBits)x & magnitude2) < range2;  // false for NaN
        x = (Pair)((PairBits)x & ok);
        in_range &= ok;
        const Pair e = x - ((x + magic2) - magic2);
        const Pair e2 = e * e;
        e2max = e2max > e2 ? e2max : e2;
      }
      const Pair y = Checked ? x + half2 : x;
      out[p] = (Limb)half(y[1], p, &c[r]);
      y_next[r] = y[0];
    }
    for (int r = 0; r < ROUND_CHAINS; ++r) out[start[r] - i - 1] = (Limb)half(y_next[r], start[r] - i - 1, &c[r]);
  }
  double worst = 0;
  if (Checked)
    for (int k = 0; k < 2; ++k) round_run_lane(e2max[k], in_range[k] != 0, &worst);
  const int64_t guess[ROUND_CHAINS] = {};  // every stretch starts from a carry of 0
  return round_run_finish<Checked>(w, scale, c, guess, out, start, len, i, worst, step, half);
}

int64_t exact_round_run_portable(const double* w, double scale, int64_t carry, int32_t* out, int hi, int lo) {
  return round_run<true>(
      w, scale, carry, out, hi, lo,
      [](double x, int, int64_t* c, double* worst) { return exact_round_place(x, c, worst); },
      [](double y, int, int64_t* c) { return exact_carry_half(y, c); });
}

int64_t trunc_round_run_portable(const double* w, double scale, int64_t carry, int16_t* out, int hi, int lo) {
  return round_run<true>(
      w, scale, carry, out, hi, lo,
      [](double x, int, int64_t* c, double* worst) { return trunc_round_place(x, c, worst); },
      [](double y, int, int64_t* c) { return trunc_carry_half(y, c); });
}

int64_t exact_round_run_acc_portable(const double* w, double scale, int64_t carry, const int32_t* acc, int32_t* out,
                                     int hi, int lo) {
  return round_run<true>(
      w, scale, carry, out, hi, lo,
      [acc](double x, int p, int64_t* c, double* worst) { return exact_round_place(x, acc[p], c, worst); },
      [acc](double y, int p, int64_t* c) { return exact_carry_half(y, acc[p], c); });
}

int64_t trunc_round_run_acc_portable(const double* w, double scale, int64_t carry, const int16_t* acc, int16_t* out,
                                     int hi, int lo) {
  return round_run<true>(
      w, scale, carry, out, hi, lo,
      [acc](double x, int p, int64_t* c, double* worst) { return trunc_round_place(x, acc[p], c, worst); },
      [acc](double y, int p, int64_t* c) { return trunc_carry_half(y, acc[p], c); });
}

int64_t exact_carry_run_portable(const double* col, int64_t carry, int32_t* out, int hi, int lo) {
  return round_run<false>(
      col, 1.0, carry, out, hi, lo, [](double x, int, int64_t* c, double*) { return exact_carry_place(x, c); },
      [](double x, int, int64_t* c) { return exact_carry_place(x, c); });
}

// ---- The run entries: each tier's pass where cpu_tier() names it ----

int64_t exact_round_run(const double* w, double scale, int64_t carry, int32_t* out, int hi, int lo) {
  return cpu_tier_run([&]<CpuTier t>() {
    if constexpr (t >= CPU_TIER_AVX2)
      return exact_round_run_avx2(w, scale, carry, out, hi, lo);
    else
      return exact_round_run_portable(w, scale, carry, out, hi, lo);
  });
}

int64_t trunc_round_run(const double* w, double scale, int64_t carry, int16_t* out, int hi, int lo) {
  return cpu_tier_run([&]<CpuTier t>() {
    if constexpr (t >= CPU_TIER_AVX2)
      return trunc_round_run_avx2(w, scale, carry, out, hi, lo);
    else
      return trunc_round_run_portable(w, scale, carry, out, hi, lo);
  });
}

int64_t exact_round_run_acc(const double* w, double scale, int64_t carry, const int32_t* acc, int32_t* out, int hi,
                            int lo) {
  return cpu_tier_run([&]<CpuTier t>() {
    if constexpr (t >= CPU_TIER_AVX2)
      return exact_round_run_acc_avx2(w, scale, carry, acc, out, hi, lo);
    else
      return exact_round_run_acc_portable(w, scale, carry, acc, out, hi, lo);
  });
}

int64_t trunc_round_run_acc(const double* w, double scale, int64_t carry, const int16_t* acc, int16_t* out, int hi,
                            int lo) {
  return cpu_tier_run([&]<CpuTier t>() {
    if constexpr (t >= CPU_TIER_AVX2)
      return trunc_round_run_acc_avx2(w, scale, carry, acc, out, hi, lo);
    else
      return trunc_round_run_acc_portable(w, scale, carry, acc, out, hi, lo);
  });
}

