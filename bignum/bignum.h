// SPDX-License-Identifier: MIT
// Multi-precision arithmetic on decimal limbs: what the series layer calls.
// The dispatch variants and internal steps are in bignum/internal.h.
//
// Rules of this layer:
// - Limbs are numbered from 1, limb 1 most significant.  A record is addressed
//   by the address of its length word; the limbs follow it directly.
// - ExactNum: 32-bit length word n (1 <= n <= TRUNC_CAP), then n 32-bit limbs
//   0..99999 in base 100000; limb 1 is never zero.  Record size n + 1 words.
// - TruncNum: 32-bit length word L stored as two 16-bit units, low half first
//   (so it may sit at any 16-bit offset: use trunc_len_get / trunc_len_set),
//   then 16-bit limbs 0..9999 in base 10000.  Value 0.(limb 1)(limb 2)... * 10000^L.
//   An integer record stores min(L, cap) limbs; record size min(L, cap) + 2 units.
//   Numbers below one (reciprocal, quotient) have L <= 0 and the limb count
//   their user fixes.  Limb 1 is never zero.
// - The caller sizes every destination and owns every scratch area; nothing
//   here allocates.  A destination may be exactly one of its operands where an
//   operation says so (all operands are read into the scratch first); partial
//   overlap is never allowed.
// - FFT scratch: FFT_SCRATCH_DOUBLES doubles.  For a transform of N points:
//   [0, N) work area, [N, N+4) pad, [N+4, 2N+4) operand area, [2N+4, 2N+8) pad,
//   from 2N+8 the accumulator of the blocked products and their block sums.
// - Storage is reused across types (int32 records rewritten as int16 ones in
//   place, scratch doubles as integer words): the layer is built without
//   type-based alias analysis (-fno-strict-aliasing), as is the series layer.
// - Wide code: the schoolbook columns (exact_mul_school_avx2.cpp, with fused
//   multiply-adds on exact integer columns), the pointwise spectrum products
//   (transform_avx2.cpp) and the round-and-carry runs (round_run_avx2.cpp) have
//   AVX2 twins beside their portable forms.  The entry of each (exact_mul_school,
//   transform_*_pointwise, *_round_run, exact_carry_run) asks cpu_has_avx2_fma()
//   and calls one or the other; every other routine has one portable path.
//   Every path gives the same limbs, and no rounding or carry step uses a fused
//   multiply-add.
#pragma once
#include <cstdint>

typedef int32_t ExactNum;  // word type of an ExactNum record
typedef int16_t TruncNum;  // unit type of a TruncNum record
typedef int32_t Fixed8;    // word type of a result vector: words 1..131071 hold 8 fractional digits each

// Leading limbs kept by a TruncNum: 2^18 - 1 (a product of two such fits one 2^19 transform).
constexpr int TRUNC_CAP = 0x3ffff;
// Number area of one evaluation, in bytes.
constexpr int NUMBER_AREA_BYTES = 0x800014;
// FFT scratch of one evaluation, in doubles (0x800040 bytes).
constexpr int FFT_SCRATCH_DOUBLES = (1 << 20) + 8;
// A Fixed8 vector, in bytes (131074 words: slot 0, digit words 1..131071, two spare).
constexpr int FIXED8_BYTES = 0x80008;
constexpr int FIXED8_WORDS = 0x1ffff;  // index of the last digit word

// ---- Limb access: [k] is limb k, 1 <= k ----

inline ExactNum* exact_limbs_at(ExactNum* rec) { return rec; }
inline const ExactNum* exact_limbs_at(const ExactNum* rec) { return rec; }
inline TruncNum* trunc_limbs_at(TruncNum* rec) { return rec + 1; }
inline const TruncNum* trunc_limbs_at(const TruncNum* rec) { return rec + 1; }

// ---- TruncNum length words (any 16-bit alignment) ----

int32_t trunc_len_get(const TruncNum* rec);      // L of the record at rec
void trunc_len_set(TruncNum* rec, int32_t len);  // writes L as two units, low half first

// ---- Exact multiplication (base 100000) ----

// dst := a * b.  dst has room for la + lb + 1 words; dst may be a or b.
// Schoolbook columns for la + lb < 150, else transforms (one of each factor, or
// the longer one in blocks against the shorter one's).
// Exact for any limbs while the shorter factor has at most 65535 limbs (every
// convolution value below 65535 * 99999^2 < 2^50, rounding error below one
// half).  Above that the result is right only for random-like operands:
// all-99999 operands go wrong from about 70000 limbs.  The round-off check is
// stricter: it stops with "error05\n" where a value lies more than 0.25 from
// an integer, which all-99999 operands reach from about 45000 limbs (the
// tested edge is 40000) and two random factors of 262143 and 131072 limbs
// reach at 0.27.  The program's largest exact product is 95287 x 96102 limbs,
// whose values come within 0.125 of an integer at most (measured).
void exact_mul(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch);
// dst := leading count places of (first a limbs of src)^2, after 4 guard places;
// length word 2 * src's (minus one if the top place is zero).  dst may be src.
void exact_square(const ExactNum* src, ExactNum* dst, int a, int count, double* scratch);

// ---- Truncated multiplication (base 10000) ----

// dst := leading lc limbs of A * B from la, lb leading limbs; capped to cap when lc >= cap.
// Length word L_A + L_B, or one less if the top place is zero.  dst may be a or b.
void trunc_mul(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc, double* scratch, int cap);
// One transform of each factor, la >= lb, lc <= la + lb, 2 la + 1 <= 2^19; 4 guard
// places and a tail limb.  dst has room for lc + 2 units; dst may be a or b.
void trunc_mul_fft(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc, double* scratch);
// dst := leading count limbs of (first a limbs of src)^2; L = 2 L_src, minus one
// when src's leading limb < 100.  dst may be src.
void trunc_square_fft(const TruncNum* src, TruncNum* dst, int a, int count, double* scratch);

// ---- Reciprocal and small-factor scaling ----

// x := 1/d to n limbs by Newton's iteration, d read to its first n limbs; t is a work record
// of room n + 2 units.  Any d with at least n stored limbs and leading limb d1 != 0; n >= 4.
// x's length word is 1 - L_d and its limb 1 is never zero; its n limbs, as an integer, lie
// from one below to 2 above floor(10000^(n - L_x) / d), or to d1 + 2 above when d1 <= 100.
void trunc_reciprocal(const TruncNum* d, TruncNum* x, TruncNum* t, int n, double* scratch);
// p[0..hi] := p * m over plain limbs (p[0] most significant); carry out of p[0] dropped.
// 1 <= m, m * 10000 < 2^31 (the series driver keeps m at 10000 or below).
void trunc_mul_small(int16_t* p, int m, int hi);
// rec := rec * m keeping count limbs; the length word grows by 0, 1 or 2.
// The two units of the length word serve as overflow places; m as for trunc_mul_small.
void trunc_mul_small_grow(TruncNum* rec, int m, int count);
