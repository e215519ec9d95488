// SPDX-License-Identifier: MIT
// The frame every round-and-carry run shares, whichever tier takes its
// side-by-side pass (internal to bignum/: transform.cpp, round_run_avx2.cpp).
//
// The carry chain is the one serial part of a product: each place waits for
// the carry of the place after it.  Its only state is the carry, so a run of
// n >= ROUND_MIN_RUN places is cut into ROUND_CHAINS stretches, the first
// n mod ROUND_CHAINS of len + 1 places and the others of len, len = n /
// ROUND_CHAINS, whose chains start from guessed carries and are worked through
// side by side (the tier's own pass; a guess is 0, or the carry a chain reaches
// running through the last places of the stretch before).  Then each stretch,
// from the least significant one up, is redone from the true carry of the
// stretch below, alongside its guessed chain, until the two carries meet: from
// there on the guessed values are the true ones.  The carries meet within a
// few places, since a carry is about 1/base of the value it comes from; where
// the guess was the true carry nothing is redone.
//
//   hi                                                             lo
//   | stretch 0 | stretch 1 | ... | stretch 6 | stretch 7 |
//   ^ start[0]  ^ start[1]        ^ start[6]  ^ start[7]  ^ start[8] = lo - 1
//
// Round-off check: each lane of a side-by-side pass keeps the largest squared
// distance (x - round(x))^2 and whether every |x| was below 2^51 (ROUND_RANGE;
// the compare is false for an infinity or a NaN).  No conversion to an
// integer may see a value out of that range: each tier's pass carries it as
// 0 until the check stops the run, which comes before the redo.  The redone places round the same values again and are
// not checked twice.
#pragma once
#include <cmath>
#include <cstdint>

#include "bignum/transform.h"

constexpr int ROUND_CHAINS = 8;
constexpr int ROUND_MIN_RUN = 32;  // shorter runs go place by place

// A run of fewer than ROUND_MIN_RUN places, place by place: step(x, p, &carry,
// &worst) at the scaled value x of place p, then the check (when Checked).
template <bool Checked, typename Limb, typename Step>
static inline int64_t round_run_places(const double* w, double scale, int64_t carry, Limb* out, int hi, int lo,
                                       Step step) {
  double worst = 0;
  for (int p = hi; p >= lo; --p) out[p] = (Limb)step(w[p] * scale, p, &carry, &worst);
  if (Checked) transform_round_check(worst);
  return carry;
}

// start[0 .. ROUND_CHAINS]: stretch r is places start[r] down to start[r+1] + 1,
// start[0] = hi and start[ROUND_CHAINS] = lo - 1; returns len, the length of
// the shorter stretches (the first (hi - lo + 1) mod ROUND_CHAINS have len + 1).
static inline int round_run_stretches(int hi, int lo, int* start) {
  const int n = hi - lo + 1, len = n / ROUND_CHAINS, longer = n % ROUND_CHAINS;
  start[0] = hi;
  for (int r = 0; r < ROUND_CHAINS; ++r) start[r + 1] = start[r] - len - (r < longer ? 1 : 0);
  return len;
}

// *worst := max(*worst, sqrt(e2)), or 1 where the lane saw a value out of
// range (in_range false).
static inline void round_run_lane(double e2, bool in_range, double* worst) {
  const double d = std::sqrt(e2);
  *worst = *worst > d ? *worst : d;
  if (!in_range) *worst = 1;
}

// After a side-by-side pass over places i = 0 .. done-1 <= len-1 of every stretch
// (place start[r] - i), with the carries c[r] its chains reached, having
// started stretch r from the carry guess[r] (guess[0] unused: stretch 0 starts
// from the true carry): the places from done on of each stretch, place by
// place; the check of worst (the pass's lanes already taken in by
// round_run_lane) when Tracked (else the run was checked before); then the redo
// from the true carries.  half(y, p, &carry) is step's carry half at y (x + 0.5
// for Rounded places, x for exact columns).  Returns the carry out of place lo.
template <bool Rounded, bool Tracked = Rounded, typename Limb, typename Step, typename Half>
static inline int64_t round_run_finish(const double* w, double scale, int64_t* c, const int64_t* guess, Limb* out,
                                       const int* start, int len, int done, double worst, Step step, Half half) {
  for (int i = done; i < len; ++i)
    for (int r = 0; r < ROUND_CHAINS; ++r) {
      const int p = start[r] - i;
      out[p] = (Limb)step(w[p] * scale, p, &c[r], &worst);
    }
  for (int r = 0; r < ROUND_CHAINS && start[r] - len > start[r + 1]; ++r) {  // the longer stretches come first
    const int p = start[r] - len;
    out[p] = (Limb)step(w[p] * scale, p, &c[r], &worst);
  }
  if (Tracked) transform_round_check(worst);

  int64_t below = c[0];  // true carry out of the stretch below
  for (int r = 1; r < ROUND_CHAINS; ++r) {
    int64_t guessed = guess[r], fixed = below;
    for (int p = start[r]; p > start[r + 1] && guessed != fixed; --p) {
      const double y = Rounded ? w[p] * scale + 0.5 : w[p] * scale;
      out[p] = (Limb)half(y, p, &fixed);
      half(y, p, &guessed);
    }
    below = guessed == fixed ? c[r] : fixed;
  }
  return below;
}

// ---- The tiers' runs, each with the contract of its entry in bignum/transform.h ----

int64_t exact_round_run_portable(const double* w, double scale, int64_t carry, int32_t* out, int hi, int lo);
int64_t trunc_round_run_portable(const double* w, double scale, int64_t carry, int16_t* out, int hi, int lo);
int64_t exact_round_run_acc_portable(const double* w, double scale, int64_t carry, const int32_t* acc, int32_t* out,
                                     int hi, int lo);
int64_t trunc_round_run_acc_portable(const double* w, double scale, int64_t carry, const int16_t* acc, int16_t* out,
                                     int hi, int lo);
// The carry pass of exact_carry_place over schoolbook columns hi down to lo
// (exact columns: nothing is rounded and nothing checked); returns the carry.
int64_t exact_carry_run_portable(const double* col, int64_t carry, int32_t* out, int hi, int lo);
int64_t exact_round_run_avx2(const double* w, double scale, int64_t carry, int32_t* out, int hi, int lo);
int64_t trunc_round_run_avx2(const double* w, double scale, int64_t carry, int16_t* out, int hi, int lo);
int64_t exact_round_run_acc_avx2(const double* w, double scale, int64_t carry, const int32_t* acc, int32_t* out,
                                 int hi, int lo);
int64_t trunc_round_run_acc_avx2(const double* w, double scale, int64_t carry, const int16_t* acc, int16_t* out,
                                 int hi, int lo);
