// SPDX-License-Identifier: MIT
// Split-radix stages: one radix-4 decimation-in-frequency step on a block.
//
// A block of s doubles holds M = s/2 complex values; q = M/4 is the quarter
// length.  For each index k < q the stage reads z0..z3 = x[k + {0,1,2,3} q]
// and writes, with w = e^{2 pi i/M}, u = e^{i pi/M}, omega = e^{i pi/4}:
//
//   plain:    a0 = z0 + z2, a1 = z0 - z2, a2 = z1 + z3, a3 = z1 - z3,
//             x[k] = a0 + a2, x[k+q] = a0 - a2,
//             x[k+2q] = (a1 + i a3) w^k, x[k+3q] = (a1 - i a3) w^3k;
//   shifted:  b0,b1 = z0 +- i z2, b2,b3 = z1 +- i z3,
//             x[k], x[k+q]   = b0 u^k   +- b2 omega u^k,
//             x[k+2q], x[k+3q] = b1 u^3k +- b3 omega^3 u^3k.
//
// Factors.  Every factor sequence X_k = X_0 e^{i k alpha} is advanced by the
// exact two-term identity X_{k+2} = X_k + 2 i sin(alpha) X_{k+1}, as two
// interleaved values: E at even and D at odd distance from the start of a run.
// A run covers at most 128 indices; the next one restarts every sequence at its
// own angle, from the library sine and cosine with the angle split around pi
// (fft/sincos_pi.h) or from literals where the angle is a multiple of pi/32,
// and runs of large blocks carry differences from their start values, so the
// factors stay within about an ulp (fft/stage_body.h).
//
// Visiting order.  Index 0 first (factors 1 and omega).  Runs then go up from
// k = 1 to L8 - 2, L8 = M/8, two indices per step; each step also does the
// mirrored indices q-k and q-k-1, whose factors are the same doubles swapped
// and negated:  w^{q-k} = i conj(w^k),  w^{3(q-k)} = -i conj(w^3k),
//   u^{q-k} = i conj(omega u^k),            omega u^{q-k} = i conj(u^k),
//   u^{3(q-k)} = -i conj(omega^3 u^3k),     omega^3 u^{3(q-k)} = -i conj(u^3k).
// Last come L8 - 1 (factors from D), L8 (literal factors) and its mirror L8 + 1.
//
// Complex values are handled as (re, im) vector pairs; each lane does the
// scalar formula's own operations, so the rounding is that of the formulas.

#include "fft/complex2.h"
#include "fft/fft_internal.h"
#include "fft/stage_body.h"

#include <cassert>

void cfft_stage_first_factor(int s, int kind, double* c1, double* s1) {
  stage_first_factor(s, kind == 0, c1, s1);
}

void cfft_stage_plain(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  double c1, s1;
  stage_first_factor(s, false, &c1, &s1);
  stage_plain_body<C2, false>(s, a, c1, s1);
}

void cfft_stage_plain_conj(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  double c1, s1;
  stage_first_factor(s, false, &c1, &s1);
  stage_plain_body<C2, true>(s, a, c1, s1);
}

void cfft_stage_plain_upper(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  double c1, s1;
  stage_first_factor(s, false, &c1, &s1);
  stage_plain_body<C2, false, true>(s, a, c1, s1);
}

void cfft_stage_shifted(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  double c1, s1;
  stage_first_factor(s, true, &c1, &s1);
  stage_shifted_body<C2>(s, a, c1, s1);
}

void cfft_stage_plain_at(int s, double* a, double c1, double s1) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  stage_plain_body<C2, false>(s, a, c1, s1);
}

void cfft_stage_shifted_at(int s, double* a, double c1, double s1) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  stage_shifted_body<C2>(s, a, c1, s1);
}
