// Placement and pointwise products of the transform multiplications.
#include "bignum/transform.h"

#include <cassert>
#include <cstring>

int transform_length(int m) {
  assert(m >= 1 && m <= (1 << 30));
  int N = 2;
  while (N < m) N *= 2;
  return N;
}

void transform_place32(double* area, int N, const int32_t* limbs, int k) {
  assert(k >= 0 && k <= N);
  std::memset(area, 0, sizeof(double) * (N - k));
  double* p = area + (N - k);
  for (int i = 0; i < k; ++i) p[i] = limbs[i];
}

void transform_place16(double* area, int N, const int16_t* limbs, int k) {
  assert(k >= 0 && k <= N);
  std::memset(area, 0, sizeof(double) * (N - k));
  double* p = area + (N - k);
  for (int i = 0; i < k; ++i) p[i] = limbs[i];
}

void transform_mul_pointwise(double* work, const double* op, int N) {
  work[0] *= op[0];
  work[1] *= op[1];
  for (int i = 2; i < N; i += 2) {
    const double p = work[i], q = work[i + 1];
    const double u = op[i], w = op[i + 1];
    work[i] = p * u - q * w;
    work[i + 1] = q * u + p * w;
  }
}

void transform_square_pointwise(double* work, int N) {
  work[0] *= work[0];
  work[1] *= work[1];
  for (int i = 2; i < N; i += 2) {
    const double p = work[i], q = work[i + 1];
    work[i] = p * p - q * q;
    work[i + 1] = p * q * 2;
  }
}

// ---- Round-and-carry over a run of places ----
//
// The carry chain is the one serial part of a product: each place waits for
// the carry of the place after it.  Its only state is the carry, so the run is
// cut into ROUND_CHAINS stretches that start with a guessed carry of zero and
// are worked through side by side.  Then each stretch, from the least
// significant one up, is redone from the true carry of the stretch below,
// alongside the guessed chain, until the two carries meet: from there on the
// guessed values are the true ones.  The carries meet within a few places,
// since a carry is about 1/base of the value it comes from.

static constexpr int ROUND_CHAINS = 8;
static constexpr int ROUND_MIN_RUN = 32;  // shorter runs go place by place

// step(x, &carry) is one round-and-carry step at the value x of a place.
template <typename Limb, typename Step>
static int64_t round_run(const double* w, double scale, int64_t carry, Limb* out, int hi, int lo, Step step) {
  const int count = hi - lo + 1;
  if (count < ROUND_MIN_RUN) {
    for (int p = hi; p >= lo; --p) out[p] = (Limb)step(w[p] * scale, &carry);
    return carry;
  }
  const int len = count / ROUND_CHAINS;
  int start[ROUND_CHAINS];
  int64_t c[ROUND_CHAINS];
  for (int r = 0; r < ROUND_CHAINS; ++r) {
    start[r] = hi - r * len;
    c[r] = 0;
  }
  c[0] = carry;
  for (int i = 0; i < len; ++i)
    for (int r = 0; r < ROUND_CHAINS; ++r) {
      const int p = start[r] - i;
      out[p] = (Limb)step(w[p] * scale, &c[r]);
    }
  // The last stretch also takes the places left over.
  for (int p = start[ROUND_CHAINS - 1] - len; p >= lo; --p) out[p] = (Limb)step(w[p] * scale, &c[ROUND_CHAINS - 1]);

  int64_t below = c[0];  // true carry out of the stretch below
  for (int r = 1; r < ROUND_CHAINS; ++r) {
    const int end = r == ROUND_CHAINS - 1 ? lo : start[r] - len + 1;
    int64_t guess = 0, fixed = below;
    for (int p = start[r]; p >= end && guess != fixed; --p) {
      out[p] = (Limb)step(w[p] * scale, &fixed);
      step(w[p] * scale, &guess);
    }
    below = guess == fixed ? c[r] : fixed;
  }
  return below;
}

int64_t exact_round_run(const double* w, double scale, int64_t carry, int32_t* out, int hi, int lo) {
  return round_run(w, scale, carry, out, hi, lo, [](double x, int64_t* c) { return exact_round_place(x, c); });
}

int64_t trunc_round_run(const double* w, double scale, int64_t carry, int16_t* out, int hi, int lo) {
  return round_run(w, scale, carry, out, hi, lo, [](double x, int64_t* c) { return trunc_round_place(x, c); });
}

int64_t exact_carry_run(const double* col, int64_t carry, int32_t* out, int hi, int lo) {
  return round_run(col, 1.0, carry, out, hi, lo, [](double x, int64_t* c) { return exact_carry_place(x, c); });
}
