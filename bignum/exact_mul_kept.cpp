// SPDX-License-Identifier: MIT
// Exact products that share a factor's spectrum.
//
// A merge forms T_R B_L and then B_L B_R: where exact_mul would transform B_L
// by itself at the same length N for both, exact_mul_keep forms the first
// product with B_L in the operand area and leaves its spectrum there, and
// exact_mul_by_kept forms the second against it, one forward transform fewer.
// A spectrum may also be kept anywhere above what a product uses of the
// scratch (exact_mul_scratch_doubles), formed by exact_spectra (one spectrum
// for each block exact_mul would cut the factor into) and multiplied by
// exact_mul_by_spectrum, or two kept ones by exact_mul_spectra.  The products
// go through the very doubles exact_mul forms (the pointwise product is the
// same in either order of its factors), so the limbs, the round-off and its
// check are exact_mul's.
//
//   scratch: work | pad | operand (b's spectrum, kept) | pad | accumulator (blocks only) ...
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/fft.h"
#include "fft/real_conv.h"

int exact_mul_kept_length(int la, int lb) {
  assert(la >= 1 && lb >= 1);
  if (la + lb < SCHOOL_MAX) return 0;
  const int s = la < lb ? la : lb, l = la < lb ? lb : la;
  const int N = transform_length(2 * s + 1);
  // Past N/2 - 1 limbs the longer factor goes in blocks: b must be the other one.
  if (l > N / 2 - 1 && lb == l) return 0;
  return N;
}

int exact_mul_scratch_doubles(int la, int lb) {
  assert(la >= 1 && lb >= 1);
  // The columns: scratch[0 .. la + lb].
  if (la + lb < SCHOOL_MAX) return la + lb + 1;
  const int s = la < lb ? la : lb, l = la < lb ? lb : la;
  const int N = transform_length(2 * s + 1);
  // Work area, operand area and their pads.
  if (l <= N / 2 - 1) return 2 * N + 8;
  // Blocks: then the accumulator (la + lb + 1 words) and the block sums (s
  // words), 32-bit each.
  return 2 * N + 8 + (la + lb + 1 + s + 1) / 2;
}

int exact_block_count(int la, int N) {
  assert(la >= 1 && N >= 4);
  const int m = N / 2 - 1;
  return la <= m ? 1 : (la + m - 1) / m;
}

void exact_spectra(const ExactNum* a, double* spectra, int N) {
  const int m = N / 2 - 1;
  int rem = a[0];
  assert(rem >= 1);
  for (double* s = spectra; rem > 0; s += N + 4) {
    const int blk = rem < m ? rem : m;
    rem -= blk;
    transform_place32_upper(s, N, a + 1 + rem, blk);
    s[N] = s[N + 1] = s[N + 2] = s[N + 3] = 0;
    real_dft_upper(N, s);
  }
}

void exact_mul_keep(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  const int la = a[0], lb = b[0];
  assert(same_or_separate(dst, sizeof(ExactNum) * (la + lb + 1), a, sizeof(ExactNum) * (la + 1)) &&
         same_or_separate(dst, sizeof(ExactNum) * (la + lb + 1), b, sizeof(ExactNum) * (lb + 1)));
  const int N = exact_mul_kept_length(la, lb);
  assert(N > 0);
  exact_spectra(b, scratch + N + 4, N);
  exact_mul_by_spectrum(a, lb, scratch + N + 4, dst, scratch, N);
}

void exact_mul_by_kept(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch, int N) {
  assert(same_or_separate(dst, sizeof(ExactNum) * (a[0] + b[0] + 1), b, sizeof(ExactNum) * (b[0] + 1)) &&
         dst != b);
  exact_mul_by_spectrum(a, b[0], scratch + N + 4, dst, scratch, N);
}

void exact_mul_by_spectrum(const ExactNum* a, int lb, const double* spectrum, ExactNum* dst, double* scratch,
                           int N) {
  const int la = a[0];
  assert(exact_mul_kept_length(la, lb) == N);
  assert(same_or_separate(dst, sizeof(ExactNum) * (la + lb + 1), a, sizeof(ExactNum) * (la + 1)));
  assert(spectrum == scratch + N + 4 || spectrum >= scratch + exact_mul_scratch_doubles(la, lb) ||
         spectrum + N + 4 <= scratch);
  if (la > N / 2 - 1)
    exact_mul_blocks_against(a, la, nullptr, lb, spectrum, dst, scratch, N);
  else
    exact_mul_fft_against(a, lb, spectrum, dst, scratch, N);
}

void exact_mul_spectra(const double* sa, int la, const double* sb, int lb, ExactNum* dst, double* scratch,
                       int N) {
  assert(exact_mul_kept_length(la, lb) == N);
  assert(sb == scratch + N + 4 || sb >= scratch + exact_mul_scratch_doubles(la, lb) || sb + N + 4 <= scratch);
  assert(sa >= scratch + exact_mul_scratch_doubles(la, lb) ||
         sa + exact_block_count(la, N) * (N + 4) <= scratch);
  if (la > N / 2 - 1) {
    exact_mul_blocks_against(nullptr, la, sa, lb, sb, dst, scratch, N);
  } else {
    std::memcpy(scratch, sa, sizeof(double) * N);
    transform_mul_pointwise(scratch, sb, N);
    real_dft(N, -1, scratch);
    exact_mul_fft_round(scratch, la + lb, dst, N);
  }
}

// ---- blocks of a against a spectrum ----
//
// The loop of exact_mul_fft_blocked (bignum/exact_mul_blocked.cpp), with b
// already transformed: each block of blk limbs ending at limb rem + blk of a
// adds to product places rem + 1 ... rem + blk + lb of the accumulator.  A
// block's spectrum is formed from a's limbs, or copied from the kept ones.

void exact_mul_blocks_against(const ExactNum* a, int la, const double* kept, int lb, const double* spectrum,
                              ExactNum* dst, double* scratch, int N) {
  const int n = la + lb;
  assert((a == nullptr) != (kept == nullptr) && (a == nullptr || a[0] == la));
  assert(lb >= 1 && la >= 1 && lb <= N / 2 - 1 && (N & (N - 1)) == 0);
  assert((2 * N + 8) * sizeof(double) + (n + 1 + lb) * sizeof(int32_t) <=
         FFT_SCRATCH_DOUBLES * sizeof(double));
  double* work = scratch;
  int32_t* acc = reinterpret_cast<int32_t*>(scratch + 2 * N + 8);
  int32_t* sum = acc + n + 1;
  std::memset(acc, 0, sizeof(int32_t) * (n + 1));

  const double scale = 2.0 / N;
  int rem = la;
  while (rem > 0) {
    const int blk = rem < N / 2 - 1 ? rem : N / 2 - 1;
    rem -= blk;
    if (kept == nullptr) {
      transform_place32_upper(work, N, a + 1 + rem, blk);
      real_conv_mul_spectrum_upper(N, work, spectrum);
    } else {
      std::memcpy(work, kept, sizeof(double) * N);
      kept += N + 4;
      transform_mul_pointwise(work, spectrum, N);
      real_dft(N, -1, work);
    }

    // Block places blk+1 ... blk+lb add to what the blocks before left;
    // places 1 ... blk are still zero and are simply written.
    const double* w = transform_places(work, N, blk + lb);
    int32_t* acc_blk = acc + rem;
    int64_t carry = exact_round_run_acc(w, scale, 0, acc_blk, sum - (blk + 1), blk + lb, blk + 1);
    std::memcpy(acc_blk + blk + 1, sum, sizeof(int32_t) * lb);
    carry = exact_round_run(w, scale, carry, acc_blk, blk, 1);
    assert(carry == 0);
  }

  if (acc[1] == 0) {
    std::memcpy(dst + 1, acc + 2, sizeof(int32_t) * (n - 1));
    dst[0] = n - 1;
  } else {
    std::memcpy(dst + 1, acc + 1, sizeof(int32_t) * n);
    dst[0] = n;
  }
}
