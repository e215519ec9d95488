// SPDX-License-Identifier: MIT
// Exact-stage merge levels of the binary splitting (ExactNum, base 100000).
//
// A level merges nodes pairwise, left (T_L, B_L) with right (T_R, B_R):
//   (T, B) = (R T_L B_R + T_R B_L, B_L B_R),  R = x^(4n) for nodes of n places.
// One merged pair is laid out from the output position p as
//   p: U = R B_R T_L   then V = T_R B_L (temporary)   -> U += V, W = B_L B_R over V
// so a pair needs no room beyond its numerator, the temporary and the denominator.
// For x = 10, R is a power of ten: R B_R T_L is B_R shifted by R's digits below
// a limb, times T_L, with R's whole zero limbs appended (exact_mul_pow10_digits).
#include <cassert>
#include <cstring>

#include "bignum/fatal.h"
#include "fft/cpu_tier.h"
#include "series/series_internal.h"

// The room a product of a and b may write from dst (la + lb + 1 words) ends
// at or before unread, the first input record still to be read: the output
// never overtakes the input.
[[maybe_unused]] static inline bool exact_room_before(const ExactNum* dst, const ExactNum* a, const ExactNum* b,
                                     const ExactNum* unread) {
  return dst + a[0] + b[0] + 1 <= unread;
}

// ---- R's spectra across a level ----
//
// Every pair of a level forms R B_R with the same R.  Where exact_mul would
// transform R by itself (at N = the length for 2 R + 1 places) or cut it into
// blocks against B_R's spectrum, R's spectra at that length N (one, or one per
// block) are formed once, kept at the top of the scratch and serve the pairs
// after at the same N; *held is that N (0: none kept).  A product that uses
// the scratch up to them (exact_mul_plan(...).doubles) drops them first.  The
// products go through exact_mul's doubles.

// The doubles R's spectra at length N take at the top of the scratch.
static inline int exact_power_doubles(const ExactNum* R, int N) {
  return exact_block_count(R[0], N) * (N + SPECTRUM_PAD);
}

// *held := 0 when a product of la and lb limbs would reach R's kept spectra.
static inline void exact_guard_held(int* held, const ExactNum* R, int la, int lb) {
  if (*held != 0 && exact_mul_plan(la, lb).doubles > FFT_SCRATCH_DOUBLES - exact_power_doubles(R, *held))
    *held = 0;
}

// The transform length of R X (0: the columns).
static inline int exact_power_length(const ExactNum* R, const ExactNum* X) {
  const int NR = exact_mul_plan(X[0], R[0]).kept_N;
  return NR != 0 ? NR : exact_mul_plan(R[0], X[0]).kept_N;
}

// dst := R X from R's kept spectra where the product leaves the top of the
// scratch alone (formed there first unless *held already says so): R by
// itself against X in one transform or in blocks, or R's blocks against X's
// spectrum; else exact_mul (the columns).  X's spectrum is formed at xs where
// xs is not null (X by itself at R X's length, xs below R's spectra and above
// the product's scratch), else in the operand area if at all.  dst as for
// exact_mul, apart from R.
static void exact_mul_by_power(const ExactNum* R, const ExactNum* X, ExactNum* dst, double* scratch,
                               int* held, double* xs) {
  const int NR = exact_mul_plan(X[0], R[0]).kept_N;  // R by itself at NR
  const int N = exact_power_length(R, X);
  const int size = N != 0 ? exact_power_doubles(R, N) : 0;
  assert(xs == nullptr || (exact_mul_plan(R[0], X[0]).kept_N == N && N != 0 &&
                           xs + N + SPECTRUM_PAD <= scratch + FFT_SCRATCH_DOUBLES - size &&
                           xs >= scratch + exact_mul_plan(R[0], X[0]).doubles));
  if (N != 0 && exact_mul_plan(X[0], R[0]).doubles <= FFT_SCRATCH_DOUBLES - size) {
    double* const spectra = scratch + FFT_SCRATCH_DOUBLES - size;
    if (*held != N) {
      exact_spectra(R, spectra, N);
      *held = N;
    }
    if (xs != nullptr) {
      exact_spectra(X, xs, N);
      if (NR != 0)
        exact_mul_spectra(xs, X[0], spectra, R[0], dst, scratch, N);
      else
        exact_mul_spectra(spectra, R[0], xs, X[0], dst, scratch, N);
    } else if (NR != 0) {
      exact_mul_by_spectrum(X, R[0], spectra, dst, scratch, N);
    } else {
      double* const operand = scratch + exact_mul_plan(R[0], X[0]).operand;
      exact_spectra(X, operand, N);
      exact_mul_spectra(spectra, R[0], operand, X[0], dst, scratch, N);
    }
  } else {
    exact_guard_held(held, R, R[0], X[0]);
    exact_mul(R, X, dst, scratch);
  }
}

// A record a merge has just written, longer than an ExactNum may be, ends the
// run (the driver walks no list to find out).
static inline void exact_cap_check(const ExactNum* rec) {
  if (rec[0] > TRUNC_CAP) fatal_exit("error01\n");
}

// Merge of one pair whose numerator slot U already holds R B_R T_L:
// forms T_R B_L after U, adds it into U, then B_L B_R after U.  Where both
// products transform B_L by itself at one length N, its spectrum from the
// first serves the second (the addition between them leaves the scratch
// alone).  brs, where not null, holds B_R's spectrum at B_L B_R's length,
// above every product's scratch.  Returns the position after the new node.
static ExactNum* exact_merge_finish(ExactNum* U, const ExactNum* BL, const ExactNum* TR, const ExactNum* BR,
                                    double* scratch, const double* brs) {
  ExactNum* V = exact_next(U);
  const ExactPlan pv = exact_mul_plan(TR[0], BL[0]);
  const int N = pv.kept_N;
  const bool shared = N != 0 && exact_mul_plan(BR[0], BL[0]).kept_N == N;
  assert(exact_room_before(V, TR, BL, BL));
  if (shared)
    exact_mul_keep(TR, BL, V, scratch);
  else
    exact_mul(TR, BL, V, scratch);
  exact_add_shifted(U, V, U[0], V[0]);
  ExactNum* W = exact_next(U);
  assert(exact_room_before(W, BL, BR, BL));
  if (brs != nullptr && shared)
    exact_mul_spectra(brs, BR[0], scratch + pv.operand, BL[0], W, scratch, N);
  else if (brs != nullptr)
    exact_mul_by_spectrum(BL, BR[0], brs, W, scratch, exact_mul_plan(BL[0], BR[0]).kept_N);
  else if (shared)
    exact_mul_by_kept(BR, BL, W, scratch, N);
  else
    exact_mul(BL, BR, W, scratch);
  exact_cap_check(U);
  exact_cap_check(W);
  return exact_next(W);
}

// Where B_R is transformed by itself at one length N in R B_R and in B_L B_R
// and R B_R goes against R's kept spectra, the place for B_R's spectrum just
// below them, if no product of the pair reaches it; else null.
static double* exact_br_spectrum(const ExactNum* R, const ExactNum* TL, const ExactNum* BL,
                                 const ExactNum* TR, const ExactNum* BR, double* scratch) {
  const int N = exact_mul_plan(R[0], BR[0]).kept_N;
  if (N == 0 || exact_power_length(R, BR) != N || exact_mul_plan(BL[0], BR[0]).kept_N != N) return nullptr;
  const int below = FFT_SCRATCH_DOUBLES - exact_power_doubles(R, N) - (N + SPECTRUM_PAD);
  // R B_R has R[0] + BR[0] limbs or one fewer.
  const int rb = R[0] + BR[0];
  if (exact_mul_plan(R[0], BR[0]).doubles > below || exact_mul_plan(rb, TL[0]).doubles > below ||
      exact_mul_plan(rb - 1, TL[0]).doubles > below || exact_mul_plan(TR[0], BL[0]).doubles > below ||
      exact_mul_plan(BL[0], BR[0]).doubles > below)
    return nullptr;
  return scratch + below;
}

ExactNum* exact_level_merge(ExactNum* out, const ExactNum* R, const ExactNum* in, int count, double* scratch) {
  ExactNum* p = out;
  int held = 0;  // length of R's spectra at the top of the scratch, 0 for none
  for (int i = 0; i < count / 2; i++) {
    const ExactNum* TL = in;
    const ExactNum* BL = exact_next(TL);
    const ExactNum* TR = exact_next(BL);
    const ExactNum* BR = exact_next(TR);
    in = exact_next(BR);
    double* const brs = exact_br_spectrum(R, TL, BL, TR, BR, scratch);
    assert(exact_room_before(p, R, BR, TL));
    exact_mul_by_power(R, BR, p, scratch, &held, brs);
    assert(exact_room_before(p, p, TL, TL));
    exact_guard_held(&held, R, p[0], TL[0]);
    exact_mul(p, TL, p, scratch);
    exact_guard_held(&held, R, TR[0], BL[0]);
    exact_guard_held(&held, R, BL[0], BR[0]);
    p = exact_merge_finish(p, BL, TR, BR, scratch, brs);
  }
  if (count & 1) {
    // Trailing node: merged with an empty right node (0, 1), giving (R T, B).
    const ExactNum* B = exact_next(in);
    assert(exact_room_before(p, R, in, in));
    exact_mul_by_power(R, in, p, scratch, &held, nullptr);
    exact_cap_check(p);
    p = exact_next(p);
    assert(p <= B);
    memmove(p, B, (size_t)(B[0] + 1) * sizeof(ExactNum));
    p = exact_next(p);
  }
  return p;
}

ExactNum* exact_level_merge_pow10(ExactNum* out, const ExactNum* R, const ExactNum* in, int count,
                                  double* scratch) {
  // The series driver's counts for x = 10 are powers of two.
  assert(count % 2 == 0);
  ExactNum* p = out;
  for (int i = 0; i < count / 2; i++) {
    const ExactNum* TL = in;
    const ExactNum* BL = exact_next(TL);
    const ExactNum* TR = exact_next(BL);
    const ExactNum* BR = exact_next(TR);
    in = exact_next(BR);
    // R = 10^s 100000^(m-1) (m = R's limbs): B_R takes the digit shift, the
    // product by T_L comes next, and the m - 1 zero limbs are appended to it,
    // so that the product does not carry them.
    assert(exact_room_before(p, R, BR, TL));
    exact_mul_pow10_digits(R, BR, p);
    assert(exact_room_before(p, p, TL, TL) && p + R[0] + BR[0] + TL[0] + 1 <= TL);
    exact_mul(TL, p, p, scratch);
    memset(p + p[0] + 1, 0, (size_t)(R[0] - 1) * sizeof(ExactNum));
    p[0] += R[0] - 1;
    p = exact_merge_finish(p, BL, TR, BR, scratch, nullptr);
  }
  return p;
}

int exact_add_run_portable(ExactNum* X, const ExactNum* Y, int n, int o) {
  int carry = 0;
  for (int j = n; j > o; j--) {
    int32_t s = X[j] + Y[j - o] + carry;
    carry = s >= EXACT_BASE;
    X[j] = carry ? s - EXACT_BASE : s;
  }
  return carry;
}

int exact_add_run(ExactNum* X, const ExactNum* Y, int n, int o) {
  return cpu_tier_run([&]<CpuTier t>() {
    if constexpr (t >= CPU_TIER_AVX2)
      return exact_add_run_avx2(X, Y, n, o);
    else
      return exact_add_run_portable(X, Y, n, o);
  });
}

void exact_add_shifted(ExactNum* X, const ExactNum* Y, int n, int t) {
  assert(t >= 1 && t <= n);
  const int o = n - t;
  int carry = exact_add_run(X, Y, n, o);
  // carry is 0 or 1 here; it runs up through limbs o, o-1, ... while they are 99999.
  for (int j = o; carry; j--) {
    if (j == 0) {
      memmove(X + 2, X + 1, (size_t)n * sizeof(ExactNum));
      X[1] = 1;
      X[0] = n + 1;
      return;
    }
    if (++X[j] == EXACT_BASE)
      X[j] = 0;
    else
      carry = 0;
  }
}

// The limbs of F 10^S from o[1] on (S = 0 ... 4): each output limb joins the
// low 5 - S digits of one input limb and the high S digits of the next.  With
// S fixed the divisions are by constants, which compile to multiplications.
// Unsigned (the limbs are not negative), the divisions need no sign fix-up.
template <int S>
static void exact_shift_digits(const ExactNum* F, ExactNum* o, int32_t w) {
  constexpr uint32_t q = S == 0 ? 100000 : S == 1 ? 10000 : S == 2 ? 1000 : S == 3 ? 100 : 10;
  constexpr uint32_t mult = 100000 / q;  // 10^S
  const uint32_t* f = (const uint32_t*)F;
  for (int i = 1; i < w; i++) o[i] = (ExactNum)(f[i] % q * mult + f[i + 1] / q);
  o[w] = (ExactNum)(f[w] % q * mult);
}

void exact_mul_pow10(const ExactNum* P, const ExactNum* F, ExactNum* O) {
  const int32_t m = P[0];
  exact_mul_pow10_digits(P, F, O);
  memset(O + O[0] + 1, 0, (size_t)(m - 1) * sizeof(ExactNum));
  O[0] += m - 1;
}

void exact_mul_pow10_digits(const ExactNum* P, const ExactNum* F, ExactNum* O) {
  const int32_t w = F[0];
  int s = 0;
  while (ipow(10, s) < P[1]) s++;
  assert(ipow(10, s) == P[1] && s <= 4);
  const int32_t q = ipow(10, 5 - s);
  // F 10^s takes w + 1 limbs; when its top limb F_1 div q is zero the record
  // starts one limb later, so the limbs are written already moved up.
  const int32_t top = F[1] / q;
  ExactNum* o = top ? O + 1 : O;
  if (top) o[0] = top;
  switch (s) {
    case 0: exact_shift_digits<0>(F, o, w); break;
    case 1: exact_shift_digits<1>(F, o, w); break;
    case 2: exact_shift_digits<2>(F, o, w); break;
    case 3: exact_shift_digits<3>(F, o, w); break;
    default: exact_shift_digits<4>(F, o, w); break;
  }
  O[0] = top ? w + 1 : w;
}

void exact_pow10_double(ExactNum* P) {
  const int32_t m = P[0];
  int t = 0;
  while (ipow(10, t) < P[1]) t++;
  assert(ipow(10, t) == P[1] && t <= 4);
  const int32_t e2 = 2 * (5 * (m - 1) + t);
  const int32_t m2 = e2 / 5 + 1;
  P[1] = ipow(10, e2 % 5);
  memset(P + m + 1, 0, (size_t)(m2 - m) * sizeof(ExactNum));
  P[0] = m2;
}
