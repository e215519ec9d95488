// SPDX-License-Identifier: MIT
// Truncated product in a cyclic convolution shorter than the product.
//
// trunc_mul_fft takes a transform of at least 2 max(la, lb) + 1 points, so that
// no place of the product wraps around.  When only lc + 4 < N leading places
// are wanted, a length N below la + lb will do: in the cyclic convolution of
// length N the places N+1 ... la+lb fall onto places 1 ... la+lb-N, and those
// low places are columns of few terms, the corner of the limb products next
// to a's and b's last limbs.  They are summed directly (exact integers) and
// taken off before the leading places are rounded, which leaves every leading
// place with the column sum of the unwrapped product: the limbs and length
// word are those of trunc_mul_fft, for a transform of about half the length
// when la + lb is just above a power of two (the Newton steps of the
// reciprocal, b = 2^k + 1 ... 2^k + 3 limbs each).
//
// Layout, for the full (not _upper) convolutions, both factors in [0, N):
//
//   index  0   1          la   la+1          N
//   work   | 0 | a1 ... a_la | 0 ...        |        a's limb i at index i
//   op     | 0 | b1 ... b_lb | 0 ...        |        b's limb j at index j
//
// so that limb product i j lands on index (i + j) mod N, place i + j.  Place 1
// (the carry out, no term of its own) is index 1; places N+1 ... la+lb share
// indices 1 ... la+lb-N with the leading places; index 0 is place N, never read.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/fft.h"
#include "fft/real_conv.h"

int trunc_mul_wrap_length(int la, int lb, int lc) {
  int N = transform_length(lc + 5);
  while (la + lb - N > TRUNC_WRAP_MAX || la >= N || lb >= N) N *= 2;
  return N;
}

// area[0] := 0, area[1 .. k] := limbs[0 .. k) as doubles, area[k+1 .. N) := 0.
static void wrap_place(double* area, int N, const int16_t* limbs, int k) {
  area[0] = 0;
  for (int i = 0; i < k; ++i) area[i + 1] = limbs[i];
  std::memset(area + k + 1, 0, sizeof(double) * (N - k - 1));
}

// The wrapped columns of a b at length N (place N + q, 1 <= q <= la + lb - N)
// into wrapped[q], from the limbs before dst (which may be a or b) is written.
static int wrap_columns(const TruncNum* al, const TruncNum* bl, int la, int lb, int N, int64_t* wrapped) {
  const int w = la + lb - N;
  for (int q = 1; q <= w; ++q) {
    const int p = N + q;
    int64_t col = 0;
    for (int i = p - lb; i <= la; ++i) col += (int64_t)al[i] * bl[p - i];
    wrapped[q] = col;
  }
  return w;
}

// work[q] holds N/2 times (place q + place N + q); the second is exact and
// small, and so is the first for the few leading places q <= w.  Place k at
// work[k]; the guard places as trunc_mul_fft.
static void wrap_finish(double* work, int N, const int64_t* wrapped, int w, int32_t len, TruncNum* dst, int la,
                        int lb, int lc) {
  for (int q = 1; q <= w; ++q) work[q] -= (double)wrapped[q] * (N / 2);
  trunc_round_places(work, N, len, dst, la, lb, lc);
}

void trunc_mul_fft_wrap(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                        double* scratch) {
  assert(la >= 1 && lb >= 1 && lc >= 1 && lc <= la + lb);
  assert(same_or_separate(dst, sizeof(TruncNum) * (lc + 2), a, sizeof(TruncNum) * (la + 2)) &&
         same_or_separate(dst, sizeof(TruncNum) * (lc + 2), b, sizeof(TruncNum) * (lb + 2)));
  const int N = trunc_mul_wrap_length(la, lb, lc);
  if (transform_length(2 * (la > lb ? la : lb) + 1) <= N) {
    // Nothing to gain from the wrap: the product with the half-empty areas.
    if (la >= lb)
      trunc_mul_fft(a, b, dst, la, lb, lc, scratch);
    else
      trunc_mul_fft(b, a, dst, lb, la, lc, scratch);
    return;
  }
  const int32_t len = trunc_len_get(a) + trunc_len_get(b);
  assert(2 * N <= FFT_SCRATCH_DOUBLES && lc + 4 < N);
  const TruncNum* al = trunc_limbs_at(a);  // al[i] is a's limb i
  const TruncNum* bl = trunc_limbs_at(b);
  double* work = scratch;
  double* op = scratch + N;

  int64_t wrapped[TRUNC_WRAP_MAX + 1];
  const int w = wrap_columns(al, bl, la, lb, N, wrapped);
  wrap_place(work, N, al + 1, la);
  wrap_place(op, N, bl + 1, lb);
  real_conv_mul(N, work, op);
  wrap_finish(work, N, wrapped, w, len, dst, la, lb, lc);
}

void trunc_cyclic_spectrum(const TruncNum* b, int lb, int N, double* spectrum) {
  assert(lb >= 1 && lb < N && N <= REAL_DFT_MAX);
  wrap_place(spectrum, N, trunc_limbs_at(b) + 1, lb);
  real_dft(N, 1, spectrum);
}

void trunc_mul_wrap_against(const TruncNum* a, const TruncNum* b, const double* spectrum, TruncNum* dst, int la,
                            int lb, int lc, double* scratch, int N) {
  assert(la >= 1 && lb >= 1 && lc >= 1 && lc <= la + lb);
  assert(la < N && lb < N && lc + 4 < N && la + lb - N <= TRUNC_WRAP_MAX && N <= FFT_SCRATCH_DOUBLES);
  assert(same_or_separate(dst, sizeof(TruncNum) * (lc + 2), a, sizeof(TruncNum) * (la + 2)));
  assert(spectrum + N <= scratch || spectrum >= scratch + N);
  const int32_t len = trunc_len_get(a) + trunc_len_get(b);
  const TruncNum* al = trunc_limbs_at(a);
  const TruncNum* bl = trunc_limbs_at(b);
  double* work = scratch;

  int64_t wrapped[TRUNC_WRAP_MAX + 1];
  const int w = wrap_columns(al, bl, la, lb, N, wrapped);
  wrap_place(work, N, al + 1, la);
  real_conv_mul_spectrum(N, work, spectrum);
  wrap_finish(work, N, wrapped, w, len, dst, la, lb, lc);
}
