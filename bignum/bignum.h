// SPDX-License-Identifier: MIT
// Multi-precision arithmetic on decimal limbs: what the series layer calls.
// The dispatch variants and internal steps are in bignum/bignum_internal.h.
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
//   [0, N) work area, [N, N+P) pad, [N+P, 2N+P) operand area, [2N+P, 2N+2P) pad
//   (P = SPECTRUM_PAD), from 2N+2P the accumulator of the blocked products and
//   their block sums;
//   a caller may keep spectra above what a product uses (exact_mul_plan).
// - Storage is reused across types (int32 records rewritten as int16 ones in
//   place, scratch doubles as integer words): the layer is built without
//   type-based alias analysis (-fno-strict-aliasing), as is the series layer.
// - Tiers: the schoolbook columns (exact_mul_school_avx2.cpp, with fused
//   multiply-adds on exact integer columns), the pointwise spectrum products
//   (transform_avx2.cpp) and the round-and-carry runs (round_run_avx2.cpp) have
//   wide twins beside their portable forms, built where the build has the avx2
//   tier.  The entry of each (exact_mul_school, transform_mul_pointwise,
//   *_round_run and *_round_run_acc) branches on cpu_tier() (fft/cpu_tier.h);
//   every other routine has one portable path.  Every tier gives the same
//   limbs, and no rounding or carry step uses a fused multiply-add.
#pragma once
#include <cstdint>

typedef int32_t ExactNum;  // word type of an ExactNum record
typedef int16_t TruncNum;  // unit type of a TruncNum record

// The bases.  Carries are found by multiplying by the double nearest 1/base,
// slightly above the true reciprocal, and truncating.
constexpr int EXACT_BASE = 100000;            // ExactNum limbs 0 .. EXACT_MAX_LIMB
constexpr int EXACT_MAX_LIMB = EXACT_BASE - 1;
constexpr double EXACT_BASE_INV = 0.00001;    // the double nearest 1/100000, above it
constexpr int TRUNC_BASE = 10000;             // TruncNum limbs 0 .. TRUNC_MAX_LIMB
constexpr int TRUNC_MAX_LIMB = TRUNC_BASE - 1;
constexpr double TRUNC_BASE_INV = 0.0001;     // the double nearest 1/10000, above it

// The longest shorter factor of an exact product (exact_mul, exact_square) that
// is exact whatever its limbs: 2^14 - 1, products at N <= 2^15.
constexpr int EXACT_ANY_LIMBS = 16383;

// Leading limbs kept by a TruncNum: 2^18 - 1 (a product of two such fits one 2^19 transform).
constexpr int TRUNC_CAP = 0x3ffff;
// Number area of one evaluation, in bytes.
constexpr int NUMBER_AREA_BYTES = 0x800014;
// Doubles a spectrum (or the work area) takes beyond its N: the zeros after an
// area that its rounding reads as places without product terms, eight so that
// every area and spectrum laid out after another starts on a 64-byte line.
constexpr int SPECTRUM_PAD = 8;
// FFT scratch of one evaluation, in doubles: the two areas and pads of a 2^19 product.
constexpr int FFT_SCRATCH_DOUBLES = (1 << 20) + 2 * SPECTRUM_PAD;

// ---- Limb access: [k] is limb k, 1 <= k ----

inline ExactNum* exact_limbs_at(ExactNum* rec) { return rec; }
inline const ExactNum* exact_limbs_at(const ExactNum* rec) { return rec; }
inline TruncNum* trunc_limbs_at(TruncNum* rec) { return rec + 1; }
inline const TruncNum* trunc_limbs_at(const TruncNum* rec) { return rec + 1; }

// ---- TruncNum length words (any 16-bit alignment) ----

int32_t trunc_len_get(const TruncNum* rec);      // L of the record at rec
void trunc_len_set(TruncNum* rec, int32_t len);  // writes L as two units, low half first

// ---- Exact multiplication (base 100000) ----

// ---- A product's plan ----
//
// How exact_mul forms a * b for factors of la and lb limbs, worked out in one
// place that every product and the merges ask: schoolbook columns for la + lb
// < 200 (SCHOOL_MAX); else the shorter factor's s limbs fix the transform length N, the
// smallest power of two >= 2s + 1, and a longer factor past N/2 - 1 limbs goes
// in blocks of N/2 - 1 against the shorter one's spectrum (on equal lengths b
// counts as the longer).  At N the scratch holds the work area from 0, the
// operand area (a spectrum a product may leave) from N + SPECTRUM_PAD and the
// blocked product's accumulator from 2 (N + SPECTRUM_PAD).
struct ExactPlan {
  int N;        // transform length; 0 for the columns
  int blocks;   // blocks of the longer factor: 1 for one transform of each, 0 for the columns
  int kept_N;   // N where b is transformed by itself, its spectrum then reusable; else 0
  int doubles;  // the scratch's doubles the product uses, from its start
  int operand;  // where the operand area starts: N + SPECTRUM_PAD
};
ExactPlan exact_mul_plan(int la, int lb);

// dst := a * b; dst has room for la + lb + 1 words and may be a or b.  Limit:
// exact for any limbs while the shorter factor has at most EXACT_ANY_LIMBS limbs
// (worst found 0.125 from an integer); past it only the round-off check guards.
void exact_mul(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch);
// ---- A factor's spectrum shared by exact products (all transformed at length N) ----
//
// exact_mul_keep forms a product as exact_mul does and leaves the spectrum of
// its second factor b in the FFT scratch's operand area; exact_mul_by_kept
// then multiplies another factor by that spectrum without transforming b
// again.  The spectrum in the operand area stays valid only until the next use
// of the scratch by any other operation.  Every product of this section gives
// exact_mul's limbs, through the same doubles.

// dst := a * b as exact_mul, for exact_mul_plan(la, lb).kept_N > 0; b's spectrum
// left in the operand area.  dst has room for la + lb + 1 words; dst may be a or b.
void exact_mul_keep(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch);
// dst := a * b with b's spectrum at length N left by exact_mul_keep and the
// scratch untouched since; b is the record given to exact_mul_keep as it was
// then (its length word is read, its limbs are not).  Requires
// exact_mul_plan(la, lb).kept_N == N.  dst has room for la + lb + 1 words, apart
// from b; dst may be a.  The spectrum stays valid for a further call.
void exact_mul_by_kept(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch, int N);
//
// A spectrum kept elsewhere: above the doubles of the scratch a product uses,
// exact_mul_plan(la, lb).doubles (for factors of la, lb limbs at most), it
// outlasts that product.

// The spectra exact_mul forms of a factor of la limbs at length N: one for a
// factor in one transform (la <= N/2 - 1), else one per block of N/2 - 1 limbs.
int exact_block_count(int la, int N);
// spectra := the spectra at length N of a's exact_block_count(a's limbs, N) blocks,
// counted from a's tail (one block: all of a), placed and transformed as the
// products transform them; block j at spectra + j (N + SPECTRUM_PAD), its pad zero.
void exact_spectra(const ExactNum* a, double* spectra, int N);
// dst := a * b from b's spectrum at N = exact_mul_plan(la, lb).kept_N, b
// of lb limbs.  The spectrum is the operand area (scratch + operand) or lies apart from the
// first exact_mul_plan(la, lb).doubles doubles of the scratch; it is left as
// it is.  dst has room for la + lb + 1 words; dst may be a.
void exact_mul_by_spectrum(const ExactNum* a, int lb, const double* spectrum, ExactNum* dst, double* scratch,
                           int N);
// dst := a * b from a's spectra sa (exact_spectra) and b's spectrum sb at
// N = exact_mul_plan(la, lb).kept_N; no limb is read.  sa lies apart from the
// first exact_mul_plan(la, lb).doubles doubles of the scratch, sb so too or
// is its operand area; both are left as they are.  dst has room for la + lb + 1 words.
void exact_mul_spectra(const double* sa, int la, const double* sb, int lb, ExactNum* dst, double* scratch,
                       int N);

// dst := leading count places of (first a limbs of src)^2, exactly (every place
// after them carried); length word 2 * src's (minus one if the top place is
// zero, the record then moved up one place).  dst may be src.  Uses the scratch's
// first N + SPECTRUM_PAD + a doubles (N the transform length of 2a + 1).
// Limit: a <= EXACT_ANY_LIMBS, as for exact_mul.
void exact_square(const ExactNum* src, ExactNum* dst, int a, int count, double* scratch);

// ---- Truncated multiplication (base 10000) ----

// trunc_mul's plan for la, lb, lc and the cap, as exact_mul_plan: the counts
// after capping (lc >= cap: lc := cap, la and lb at most cap), then the shorter
// count's transform length and the longer one's blocks (on equal counts b
// counts as the longer); the same scratch layout.
struct TruncPlan {
  int la, lb, lc;  // the counts after capping
  int N;           // transform length
  int blocks;      // blocks of the longer factor: 1 for one transform of each
  int kept_N;      // N where b is transformed by itself, its spectrum then reusable; else 0
  int operand;     // where the operand area starts: N + SPECTRUM_PAD
};
TruncPlan trunc_mul_plan(int la, int lb, int lc, int cap);

// dst := leading lc limbs of A * B from la, lb leading limbs (capped as trunc_mul_plan
// says); L = L_A + L_B, or one less with the limbs moved up for a zero leading place.
// Exact when lc = la + lb or in blocks, else up to one unit of limb lc below (so
// 1 0000 ... can come out as 9999 ... with L one less).  dst may be a or b.
// Limit: any limbs up to the cap (worst found 0.0234 at N = 2^19).
void trunc_mul(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc, double* scratch, int cap);
// One transform of each factor, la >= lb, lc <= la + lb, 2 la + 1 <= 2^19; 4 guard
// places and a tail limb, the carry from places beyond them lost (the length word
// and limbs as for trunc_mul's guard-place case).  dst has room for lc + 2 units;
// dst may be a or b.
void trunc_mul_fft(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc, double* scratch);
// ---- A factor's spectrum shared by two truncated products (as for the exact ones) ----

// dst := trunc_mul(a, b, dst, la, lb, lc, scratch, cap), for trunc_mul_plan(la,
// lb, lc, cap).kept_N > 0; b's spectrum left in the operand area.  dst may be a or b.
void trunc_mul_keep(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                    double* scratch, int cap);
// dst := trunc_mul(a, b, dst, la, lb, lc, scratch, cap) with b's spectrum at length N
// left by trunc_mul_keep and the scratch untouched since; b is the record given to
// trunc_mul_keep as it was then (its length word is read, its limbs are not).
// Requires trunc_mul_plan(la, lb, lc, cap).kept_N == N and lb capped as it was for
// trunc_mul_keep.  dst apart from b; dst may be a.  The spectrum stays valid.
void trunc_mul_by_kept(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                       double* scratch, int cap, int N);
//
// Spectra a caller places itself (counts as trunc_mul's, capped by trunc_mul_plan):
// s := the spectrum at length N of a's first la limbs (la <= N/2 - 1), transformed
// as the products transform a factor by itself; its pad s[N ..] := 0.  N + SPECTRUM_PAD doubles.
void trunc_spectrum(const TruncNum* a, int la, double* s, int N);
// dst := trunc_mul(a, b, dst, la, lb, lc, scratch, cap) from s, b's spectrum at
// N = trunc_mul_plan(la, lb, lc, cap).kept_N (b's length word len_b; its limbs are not
// read).  a in one transform uses the scratch's first N + SPECTRUM_PAD doubles only, in
// blocks also the accumulator from 2 (N + SPECTRUM_PAD); s is the operand area or apart from those, left
// as it is.  dst may be a.
void trunc_mul_by_spectrum(const TruncNum* a, int32_t len_b, const double* s, TruncNum* dst, int la, int lb,
                           int lc, double* scratch, int cap, int N);
// dst := trunc_mul(a, b, ...) from sa and sb, the spectra of a and b at N, for a
// product trunc_mul_plan(la, lb, lc, cap) forms in one transform at N (len_a, len_b
// the length words).  sa is used up: it is left holding the product's doubles; sb is
// only read.  No other scratch; dst apart from both.
void trunc_mul_spectra(double* sa, int32_t len_a, const double* sb, int32_t len_b, TruncNum* dst, int la, int lb,
                       int lc, int cap, int N);

// dst := leading count limbs of (first a limbs of src)^2, exactly (every place
// after them carried); L = 2 L_src, minus one when src's leading limb < 100.
// dst may be src.  Uses the scratch's first N + SPECTRUM_PAD + a / 2 doubles.  Limit: any
// limbs up to a = TRUNC_CAP, as for trunc_mul.
void trunc_square_fft(const TruncNum* src, TruncNum* dst, int a, int count, double* scratch);

// ---- Reciprocal and small-factor scaling ----

// x := 1/d to n limbs by Newton's iteration, d read to its first n limbs; t is a work record
// of room n + 2 units.  Any d with at least n stored limbs and leading limb d1 != 0; n >= 4.
// x's length word is 1 - L_d and its limb 1 is never zero; its n limbs, as an integer, lie
// within one of floor(10000^(n - L_x) / d).
void trunc_reciprocal(const TruncNum* d, TruncNum* x, TruncNum* t, int n, double* scratch);
// q := t / d to n limbs, the last Newton step of 1/d folded into the product by t; t and d
// read to their first n limbs (leading limbs non-zero), n >= 16.  L_q is L_t - L_d or one
// more, limb 1 non-zero; q's n limbs, as an integer, lie within one of
// floor(T 10000^(n + L_t - L_d - L_q) / D), T and D the integers of t's and d's n limbs.
// work: trunc_quotient_work(n) units apart from t, d and q (room n + 2 units).
void trunc_quotient(const TruncNum* t, const TruncNum* d, TruncNum* q, TruncNum* work, int n, double* scratch);
constexpr int trunc_quotient_work(int n) { return 5 * n + 32; }
// p[0..hi] := p * m over plain limbs (p[0] most significant); carry out of p[0] dropped.
// 1 <= m, m * 10000 < 2^31 (the series driver keeps m at 10000 or below).
void trunc_mul_small(int16_t* p, int m, int hi);
// rec := the leading count limbs of rec * m (count >= 1), the lower places dropped; the
// length word grows by the 0 to 3 places the product gains.  1 <= m < TRUNC_MUL_GROW_MAX.
constexpr int64_t TRUNC_MUL_GROW_MAX = (int64_t)TRUNC_BASE * TRUNC_BASE * TRUNC_BASE;
void trunc_mul_small_grow(TruncNum* rec, int64_t m, int count);
