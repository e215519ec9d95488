// SPDX-License-Identifier: MIT
// Steps of the arctangent series by binary splitting over pair terms, for the
// layer itself and its tests (the driver calls series/series.h only).
//
// Rules of this layer (records and lists as in bignum/bignum.h):
// - A number list is records back to back, no gap, no count; a node is two
//   consecutive records, numerator T then denominator B.
// - ExactNum lists are walked by n + 1 words; TruncNum lists by min(L, cap) + 2 units.
// - Merges write their output from a position ahead of the input list and
//   never overtake the input they still read; the caller places the lists.
// - The power record R stands in front of the node list and is squared in place
//   before every level; the merge of level L uses R = x^(2^(L+1)).
// - Tiers: only the add passes of exact_add_shifted and trunc_add_shifted
//   (exact_add_run, trunc_add_run) have wide twins (add_run_avx2.cpp, where
//   the build has the avx2 tier), run where cpu_tier() names it
//   (fft/cpu_tier.h); every other routine here has one portable path.
#pragma once
#include <cstdint>

#include "bignum/bignum.h"
#include "series/series.h"

// ---- Walking lists ----

// Stored limbs of a TruncNum of length word L.
inline int32_t trunc_stored(int32_t L, int cap) { return L < cap ? L : cap; }
// The record after rec in its list.
inline ExactNum* exact_next(const ExactNum* rec) { return (ExactNum*)rec + rec[0] + 1; }
inline TruncNum* trunc_next(const TruncNum* rec, int cap) {
  return (TruncNum*)rec + trunc_stored(trunc_len_get(rec), cap) + 2;
}

// ---- Leaves and small divisors ----

// Writes the power record x^2, then count leaves (a_j, b_j) = ((4j+3)x^2 - (4j+1),
// (4j+1)(4j+3)) as ExactNums from start; returns the end of the list.  A leaf
// value >= 10^15: "error2\n" (numerator) or "error1\n" (denominator) and exit 1.
ExactNum* gen_leaf_terms(ExactNum* start, int x, int count);
// Divides the denominator of each of the k/2 nodes of in by divisor (< 100000),
// which must divide it exactly, writing the list to out; out may be in or lie before it.
// Returns the end of the k/2 nodes written.
ExactNum* divide_pairs_small(const ExactNum* in, ExactNum* out, int k, int divisor);
// Size in 32-bit words of the first count records; "error01\n" and exit 1 if one has n > cap.
int32_t exact_list_size(const ExactNum* list, int count, int cap);
// Size in 16-bit units of the first count TruncNum records.
int32_t trunc_list_size(const TruncNum* list, int count, int cap);

// ---- Exact-stage merge ----

// Writes ceil(count/2) merged nodes (R T_L B_R + T_R B_L, B_L B_R) from out; a
// trailing odd node becomes (R T, B).  The output, written upward, must never reach
// an input record not yet read; R T_L B_R >= T_R B_L in every pair.  Returns the
// end of the output list; a record longer than TRUNC_CAP limbs: "error01\n", exit 1.
ExactNum* exact_level_merge(ExactNum* out, const ExactNum* R, const ExactNum* in, int count, double* scratch);
// The same for R a power of ten (products by R are digit shifts) and count even.
ExactNum* exact_level_merge_pow10(ExactNum* out, const ExactNum* R, const ExactNum* in, int count,
                                  double* scratch);
// The first `levels` exact levels (1 to EXACT_LEVELS_SMALL_MAX) at once, in
// machine integers: each group of 2^levels nodes of in becomes one node from
// out, level l (1 ..) merging with R[l - 1] and then dividing every denominator
// by divisor[l - 1] (1: none; below 2^32, dividing it exactly): the records
// exact_level_merge and divide_pairs_small write level by level.  count is a
// multiple of 2^levels; every input and R record has at most
// EXACT_LEVELS_SMALL_LIMBS limbs and every value formed is below
// 10^EXACT_LEVELS_SMALL_DIGITS.  out lies before in, and no group's output may
// reach the next group's input (asserted).  Returns the end of the list.
ExactNum* exact_levels_merge_small(ExactNum* out, const ExactNum* const* R, const int* divisor, int levels,
                                   const ExactNum* in, int count);
constexpr int EXACT_LEVELS_SMALL_MAX = 3;
constexpr int EXACT_LEVELS_SMALL_LIMBS = 10;
constexpr int EXACT_LEVELS_SMALL_DIGITS = 216;
// X := X + Y aligned at the low end, n = X's length word >= t = Y's; X may grow by
// one limb, into the word after its last limb.
void exact_add_shifted(ExactNum* X, const ExactNum* Y, int n, int t);
// Its add pass: X[j] += Y[j - o] for j = n down to o + 1 with the carries
// between them; returns the carry out of limb o + 1 (0 or 1).  0 <= o < n.
// Each tier gives the same limbs and carry.
int exact_add_run(ExactNum* X, const ExactNum* Y, int n, int o);
int exact_add_run_portable(ExactNum* X, const ExactNum* Y, int n, int o);
int exact_add_run_avx2(ExactNum* X, const ExactNum* Y, int n, int o);
// O := F * P for P = 10^e; O is a record apart from F.
void exact_mul_pow10(const ExactNum* P, const ExactNum* F, ExactNum* O);
// O := F * P[1], P[1] = 10^(e mod 5) the leading limb of P = 10^e: F shifted by
// e mod 5 digits, w or w + 1 limbs for F's w; O a record apart from F.
void exact_mul_pow10_digits(const ExactNum* P, const ExactNum* F, ExactNum* O);
// P := P^2 in place for P = 10^e.
void exact_pow10_double(ExactNum* P);

// ---- Stage conversion ----

// Rewrites count ExactNum records from in as TruncNum records (full L, not capped)
// from out; out may be in or lie before it (no output record is longer in bytes
// than its input).
void exact_to_trunc(TruncNum* out, const ExactNum* in, int count);

// ---- Truncated-stage merge ----

// Writes ceil(count/2) merged nodes from out, every product capped at cap limbs;
// the same placement rule and trailing-node rule as the exact merge.  park: room
// for two records of cap limbs (2 cap + 4 units) apart from everything else, where
// a pair may form its temporaries before they are placed.
void trunc_level_merge(TruncNum* out, const TruncNum* R, const TruncNum* in, int count, int cap, double* scratch,
                       TruncNum* park);
// The same for R a power of 10000 (products by R are length changes) and count even.
void trunc_level_merge_pow10(TruncNum* out, const TruncNum* R, const TruncNum* in, int count, int cap,
                             double* scratch, TruncNum* park);
// X := X + Y aligned by magnitude, LY <= LX; Y's limbs below X's last stored limb
// are dropped.  X's length word may grow by one (one more stored limb below the cap,
// written into the unit after X; at the cap the last stored limb is lost).
void trunc_add_shifted(TruncNum* X, const TruncNum* Y, int32_t LX, int32_t LY, int cap);
// Its add pass over limb pointers (x[j] limb j of X, y[i] limb i of Y):
// x[j] += y[j - o] for j = hi down to o + 1 with the carries between them;
// returns the carry out of limb o + 1 (0 or 1).  0 <= o < hi.  Each tier
// gives the same limbs and carry.
int trunc_add_run(TruncNum* x, const TruncNum* y, int hi, int o);
int trunc_add_run_portable(TruncNum* x, const TruncNum* y, int hi, int o);
int trunc_add_run_avx2(TruncNum* x, const TruncNum* y, int hi, int o);
// X := X * 10000^(k-1) in place (length change, new stored limbs zeroed).
void trunc_shift(TruncNum* X, int32_t k, int cap);
// P := P^2 in place for P = 10000^(L-1).
void trunc_pow10_double(TruncNum* P, int cap);
// X := X^2 in place, at most cap limbs kept.
void trunc_square(TruncNum* X, int cap, double* scratch);
