// SPDX-License-Identifier: MIT
// A window of places of a product, from a cyclic convolution shorter than it.
//
// Places lo ... hi of a b (place p = i + j for limbs i of a and j of b, place 1
// the carry out, as in trunc_mul_fft), with guard places hi+1 ... hi+4, need
// only a convolution of length N >= hi + 5 - lo: in it every place p shares
// its index with the places p + m N.  Where all of those that fall inside the
// product lie among its few first or last places, columns of at most
// TRUNC_WRAP_MAX terms, they are summed directly and taken off, and the window
// comes out as the column sums of the unwrapped product.  The places above lo
// are not formed; the carry out of place lo is dropped, so the window is the
// product's places lo ... hi modulo 10000^(hi - lo + 1).  This is the residual
// of a Newton or quotient step, whose leading places are known to cancel.
//
// a's limb i goes to index (i - lo) mod N and b's limb j to index j mod N, so
// that place p lands on index (p - lo) mod N: the window and its guards are
// indices 0 ... hi - lo + 4, in order.  A factor longer than N folds onto
// itself (its limbs added at the same index), which is its value modulo
// x^N - 1, all the cyclic convolution sees.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/real_conv.h"

// True when places [from, to] of an m-place product (places 2 ... m hold terms)
// lie among its first or last TRUNC_WRAP_MAX places with terms or outside it.
static bool few_terms(int from, int to, int m) {
  if (from < 2) from = 2;
  if (to > m) to = m;
  if (from > to) return true;
  return to <= 1 + TRUNC_WRAP_MAX || from >= m + 1 - TRUNC_WRAP_MAX;
}

int trunc_mul_window_length(int la, int lb, int lo, int hi) {
  assert(lo >= 1 && hi >= lo);
  int N = transform_length(hi - lo + 5);
  for (;;) {
    bool ok = true;
    for (int m = -(la + lb) / N - 1; m <= (la + lb) / N + 1 && ok; ++m)
      if (m != 0) ok = few_terms(lo + m * N, hi + 4 + m * N, la + lb);
    if (ok) return N;
    N *= 2;
  }
}

// area := 0, then area[(k0 + i) mod N] += limbs[i] for i = 0 ... k-1, 0 <= k0 < N.
static void window_place(double* area, int N, const int16_t* limbs, int k, int k0) {
  std::memset(area, 0, sizeof(double) * N);
  int idx = k0;
  for (int i = 0; i < k;) {
    const int run = k - i < N - idx ? k - i : N - idx;
    for (int u = 0; u < run; ++u) area[idx + u] += limbs[i + u];
    i += run;
    idx = 0;
  }
}

// The window out of the backward transform in work: every place of the
// product that shares an index with it taken off, then rounded and carried.
static void window_finish(double* work, int N, const TruncNum* al, const TruncNum* bl, int la, int lb, int lo,
                          int hi, int16_t* out) {
  const int m = la + lb;
  for (int mm = -m / N - 1; mm <= m / N + 1; ++mm) {
    if (mm == 0) continue;
    int from = lo + mm * N, to = hi + 4 + mm * N;
    if (from < 2) from = 2;
    if (to > m) to = m;
    for (int p = from; p <= to; ++p) {
      int64_t col = 0;
      const int i0 = p - lb > 1 ? p - lb : 1, i1 = p - 1 < la ? p - 1 : la;
      for (int i = i0; i <= i1; ++i) col += (int64_t)al[i] * bl[p - i];
      work[p - lo - mm * N] -= (double)col * (N / 2);
    }
  }
  const double scale = 2.0 / N;
  const int top = hi - lo;  // place p at work[p - lo]
  int64_t carry = 0;
  double worst = 0;
  for (int k = top + 4; k > top; --k) trunc_round_place(work[k] * scale, &carry, &worst);
  transform_round_check(worst);
  trunc_round_run(work, scale, carry, out, top, 0);
}

void trunc_mul_window(const TruncNum* a, const TruncNum* b, int la, int lb, int lo, int hi, int16_t* out,
                      double* scratch) {
  const int N = trunc_mul_window_length(la, lb, lo, hi);
  assert(2 * N <= FFT_SCRATCH_DOUBLES);
  const TruncNum* al = trunc_limbs_at(a);
  const TruncNum* bl = trunc_limbs_at(b);
  double* work = scratch;
  double* op = scratch + N;

  window_place(work, N, al + 1, la, ((1 - lo) % N + N) % N);
  window_place(op, N, bl + 1, lb, 1 % N);
  real_conv_mul(N, work, op);
  window_finish(work, N, al, bl, la, lb, lo, hi, out);
}

void trunc_mul_window_against(const TruncNum* a, const TruncNum* b, const double* spectrum, int la, int lb, int lo,
                              int hi, int16_t* out, double* scratch, int N) {
  assert(N == trunc_mul_window_length(la, lb, lo, hi) && lb < N && N <= FFT_SCRATCH_DOUBLES);
  assert(spectrum + N <= scratch || spectrum >= scratch + N);
  const TruncNum* al = trunc_limbs_at(a);
  const TruncNum* bl = trunc_limbs_at(b);
  double* work = scratch;

  window_place(work, N, al + 1, la, ((1 - lo) % N + N) % N);
  real_conv_mul_spectrum(N, work, spectrum);
  window_finish(work, N, al, bl, la, lb, lo, hi, out);
}
