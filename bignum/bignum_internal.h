// SPDX-License-Identifier: MIT
// Dispatch variants, tier twins and internal steps of the multi-precision
// layer, for the layer itself and its tests; the series layer calls
// bignum/bignum.h only.  A twin *_avx2 exists where the build has the avx2
// tier and runs where cpu_tier() names it (fft/cpu_tier.h).
// The layer's rules at the top of bignum/bignum.h hold here too.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bignum/bignum.h"

// True when the bytes [a, a + a_bytes) and [b, b + b_bytes) either start at the
// same address or do not overlap: the only aliasing a destination may have.
inline bool same_or_separate(const void* a, size_t a_bytes, const void* b, size_t b_bytes) {
  const uintptr_t x = (uintptr_t)a, y = (uintptr_t)b;
  return x == y || x + a_bytes <= y || y + b_bytes <= x;
}

// ---- Exact products (dispatched by exact_mul) ----

// dst := a * b by schoolbook columns; for la + lb < SCHOOL_MAX.  Chooses one
// of the three below: small for la + lb <= SCHOOL_SMALL_MAX, else the tier's
// columns (on the portable tier integer columns like the small ones up to
// SCHOOL_INTEGER_MAX).  All give the same limbs.
void exact_mul_school(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch);
constexpr int SCHOOL_SMALL_MAX = 8;
constexpr int SCHOOL_INTEGER_MAX = 32;
// Products with la + lb below this take the schoolbook columns: every column
// then stays below (SCHOOL_MAX / 2) * 99999^2 < 2^40, exact in a double and
// within the reach of the avx2 tier's carry steps (bignum/exact_school_avx2.h).
constexpr int SCHOOL_MAX = 200;
static_assert((int64_t)(SCHOOL_MAX / 2) * EXACT_MAX_LIMB * EXACT_MAX_LIMB < (int64_t)1 << 40);
// Columns in 64-bit integers, carried in integers; la + lb <= SCHOOL_SMALL_MAX.  No scratch.
void exact_mul_school_small(const ExactNum* a, const ExactNum* b, ExactNum* dst);
// Columns in doubles, the reference, carried by exact_school_carry.  Uses scratch[0 .. la+lb].
void exact_mul_school_portable(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch);
// The same columns with AVX2 and FMA, held in registers and carried by the steps
// of bignum/exact_school_avx2.h.  Uses no scratch.
void exact_mul_school_avx2(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch);
// The portable columns' carry pass: columns col[1 .. n] (column 1 empty) into
// dst's limbs and length word, a zero top limb dropped.
void exact_school_carry(const double* col, ExactNum* dst, int n);
// dst's length word for limbs 1 .. n just written, a zero limb 1 dropped.
void exact_school_trim(ExactNum* dst, int n);
// dst := a * b with one transform of each factor, la >= lb.
void exact_mul_fft(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch);
// dst := a * b from the spectrum of b (lb limbs) at length N, in the operand
// area or apart from the scratch's first 2 (N + SPECTRUM_PAD) doubles (left as it is): a in
// one transform (la <= N/2 - 1, lb <= N/2 - 1).  dst may be a.
void exact_mul_fft_against(const ExactNum* a, int lb, const double* spectrum, ExactNum* dst, double* scratch,
                           int N);
// The same with a (la limbs) in blocks of N/2 - 1 (N/2 - 1 >= lb; the loop of
// exact_mul_fft_blocked); spectrum apart from its accumulator and block sums too.
// Each block is transformed from a's limbs, or, for a null, copied from the
// block spectra at kept (as exact_spectra leaves them; a's limbs not read).
void exact_mul_blocks_against(const ExactNum* a, int la, const double* kept, int lb, const double* spectrum,
                              ExactNum* dst, double* scratch, int N);
// The one-transform products' last step: the n product places of the work area
// (back-transformed at length N) rounded and carried into dst, a zero top limb dropped.
void exact_mul_fft_round(const double* work, int n, ExactNum* dst, int N);
// dst := a * b, b transformed once at length N, a in blocks of N/2 - 1 limbs.
// Requires la >= lb, else "error04\n" and exit 1.
void exact_mul_fft_blocked(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch, int N);

// ---- Pointwise spectrum products (dispatched by transform_*_pointwise) ----

void transform_mul_pointwise_portable(double* work, const double* op, int N);
void transform_mul_pointwise_avx2(double* work, const double* op, int N);

// ---- Truncated products (dispatched by trunc_mul) ----

// b transformed once at length N, a in blocks; all places carried, then cut to lc.
// Requires la >= lb, else "error03\n" and exit 1.
void trunc_mul_fft_blocked(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                           double* scratch, int N);

// dst := leading lc limbs of A * B from the spectrum of B's lb used limbs at
// length N (len_b B's length word), in the operand area or apart from the
// scratch's first 2 (N + SPECTRUM_PAD) doubles (left as it is): A's la limbs in one transform
// (la, lb <= N/2 - 1), guard places as trunc_mul_fft; lc <= la + lb.  dst may be a.
void trunc_mul_fft_against(const TruncNum* a, int32_t len_b, const double* spectrum, TruncNum* dst, int la,
                           int lb, int lc, double* scratch, int N);
// The same with A in blocks of N/2 - 1 limbs (N/2 - 1 >= lb), all places
// carried then cut (the loop of trunc_mul_fft_blocked); the spectrum apart from
// its accumulator and block sums too.
void trunc_mul_blocks_against(const TruncNum* a, int32_t len_b, const double* spectrum, TruncNum* dst, int la,
                              int lb, int lc, double* scratch, int N);

// dst's lc limbs := the product places w[1 .. la+lb] (a backward transform of
// length N, unscaled), rounded and carried from the guard places lc+1 ... lc+4,
// each checked; length word len, or len - 1 when place 1 comes out 0.
void trunc_round_places(const double* w, int N, int32_t len, TruncNum* dst, int la, int lb, int lc);

// dst := leading lc limbs of A * B, the limbs and length word of trunc_mul_fft
// (la, lb, lc as there, in either order), from a cyclic convolution of length
// trunc_mul_wrap_length(la, lb, lc), which may be below la + lb: the places
// that wrap are summed directly and taken off.  dst may be a or b.
void trunc_mul_fft_wrap(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                        double* scratch);
// Its transform length: the smallest power of two N > lc + 4 with la, lb < N and
// at most TRUNC_WRAP_MAX places wrapped (la + lb - N).
int trunc_mul_wrap_length(int la, int lb, int lc);
constexpr int TRUNC_WRAP_MAX = 32;
// spectrum := real_dft(N, 1) of b's first lb limbs at indices 1 ... lb (index 0 and
// lb+1 ... N-1 zero), lb < N: b as the products below and the two above place it.
void trunc_cyclic_spectrum(const TruncNum* b, int lb, int N, double* spectrum);
// trunc_mul_fft_wrap(a, b, dst, la, lb, lc) at length N (la, lb < N, lc + 4 < N, at
// most TRUNC_WRAP_MAX places wrapped) with b's spectrum from trunc_cyclic_spectrum,
// which is only read; b's limbs are read for the wrapped columns.  The scratch's first
// N doubles are used, apart from the spectrum.  dst may be a or b.
void trunc_mul_wrap_against(const TruncNum* a, const TruncNum* b, const double* spectrum, TruncNum* dst, int la,
                            int lb, int lc, double* scratch, int N);

// out[p - lo] := place p of a b for p = lo ... hi (places as in trunc_mul_fft, the first la
// and lb limbs), from guard places hi+1 ... hi+4 and modulo 10000^(hi - lo + 1): the carry
// out of place lo is dropped.  A cyclic convolution of length trunc_mul_window_length,
// the places sharing an index with the window summed directly and taken off.
void trunc_mul_window(const TruncNum* a, const TruncNum* b, int la, int lb, int lo, int hi, int16_t* out,
                      double* scratch);
// Its length: the smallest power of two N >= hi - lo + 5 for which every place of the
// product sharing an index with places lo ... hi + 4 is among its first or last
// TRUNC_WRAP_MAX places with terms.
int trunc_mul_window_length(int la, int lb, int lo, int hi);
// trunc_mul_window with b's spectrum at N = trunc_mul_window_length(la, lb, lo, hi) from
// trunc_cyclic_spectrum (lb < N), which is only read; the scratch's first N doubles
// are used, apart from the spectrum.
void trunc_mul_window_against(const TruncNum* a, const TruncNum* b, const double* spectrum, int la, int lb, int lo,
                              int hi, int16_t* out, double* scratch, int N);
// The reciprocal's precision in trunc_quotient for n limbs: the schedule's count before n.
int trunc_quotient_half(int n);
