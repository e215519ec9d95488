// SPDX-License-Identifier: MIT
// Truncated-stage merge levels (TruncNum, base 10000, at most cap stored limbs).
//
// The merge identity is the exact stage's,
//   (T, B) = (R T_L B_R + T_R B_L, B_L B_R),
// but every product keeps only its leading cap limbs and the length words keep
// the true magnitudes.  A pair is laid out from the output position p as
//   p: U = R B_R T_L   then V = T_R B_L (temporary)   -> U += V, W = B_L B_R over V.
// Where B_R's spectrum can serve two products the order changes and W (and V)
// wait in a parking room (see "B_R's spectrum for two products" below); the
// records are the same.  Records sit at 16-bit offsets: length words go
// through trunc_len_get/set.
// For x = 10, R = 10000^(L_R - 1) and R B_R T_L is a length change (trunc_shift).
#include <cassert>
#include <cstring>

#include "fft/cpu_tier.h"
#include "series/series_internal.h"

static inline int32_t stored(int32_t L, int cap) { return trunc_stored(L, cap); }

// The room a capped product of a and b may write from dst (min(L_a + L_b, cap)
// + 2 units) ends at or before unread, the first input record still to be read.
[[maybe_unused]] static inline bool trunc_room_before(const TruncNum* dst, const TruncNum* a, const TruncNum* b, int cap,
                                     const TruncNum* unread) {
  return dst + stored(trunc_len_get(a) + trunc_len_get(b), cap) + 2 <= unread;
}
// dst := leading limbs of a * b, with the length words and their sum as counts.
static inline void trunc_mul_full(const TruncNum* a, const TruncNum* b, TruncNum* dst, int cap,
                                  double* scratch) {
  const int32_t la = trunc_len_get(a), lb = trunc_len_get(b);
  trunc_mul(a, b, dst, la, lb, la + lb, scratch, cap);
}

// U holds R B_R T_L: forms T_R B_L after U, adds it into U, then B_L B_R after
// U.  Where both products transform B_L's used limbs by themselves at one
// length N, its spectrum from the first serves the second.  Both are given
// L_BL as B_L's count, capped alike: above the cap both lc exceed it too.
// Returns the position after the new node.
static TruncNum* trunc_merge_finish(TruncNum* U, const TruncNum* BL, const TruncNum* TR, const TruncNum* BR,
                                    int cap, double* scratch) {
  TruncNum* V = trunc_next(U, cap);
  const int32_t LTR = trunc_len_get(TR), LBL = trunc_len_get(BL), LBR = trunc_len_get(BR);
  const int N = trunc_mul_plan(LTR, LBL, LTR + LBL, cap).kept_N;
  const bool shared = N != 0 && trunc_mul_plan(LBR, LBL, LBR + LBL, cap).kept_N == N;
  assert(trunc_room_before(V, TR, BL, cap, BL));
  if (shared)
    trunc_mul_keep(TR, BL, V, LTR, LBL, LTR + LBL, scratch, cap);
  else
    trunc_mul_full(TR, BL, V, cap, scratch);
  trunc_add_shifted(U, V, trunc_len_get(U), trunc_len_get(V), cap);
  TruncNum* W = trunc_next(U, cap);
  assert(trunc_room_before(W, BL, BR, cap, BL));
  if (shared)
    trunc_mul_by_kept(BR, BL, W, LBR, LBL, LBR + LBL, scratch, cap, N);
  else
    trunc_mul_full(BL, BR, W, cap, scratch);
  return trunc_next(W, cap);
}

// ---- B_R's spectrum for two products ----
//
// B_R is a factor of U's first product (R B_R, or B_R T_L for x = 10) and of
// W = B_L B_R.  Where both transform it by itself at one length N, W is formed
// right after the first product, against B_R's spectrum, into the parking
// room, and copied after U once U is complete (PAIR_BR):
//   p: U's first product (B_R's spectrum kept)   park: W   p: U, V, U += V   then W after U.
// Where moreover both products take one transform each and T_R B_L transforms
// B_L by itself at N, B_L's spectrum serves T_R B_L too (PAIR_BR_BL), in the
// two areas of the scratch at N alone: B_R's spectrum in the work area and the
// first product's other factor in the operand area; then B_L's spectrum in the
// operand area, B_L B_R consuming B_R's; then T_R B_L (parked too) against
// B_L's.  Either way B_R is transformed once where it was transformed twice,
// and B_L's spectrum still serves two products where it did before.

// The way a pair's products share spectra.
static constexpr int PAIR_PLAIN = 0;   // as trunc_merge_finish: B_L's spectrum for T_R B_L and B_L B_R, if any
static constexpr int PAIR_BR = 1;      // B_R's spectrum for U's first product and B_L B_R
static constexpr int PAIR_BR_BL = 2;   // B_R's, then B_L's too, at one length in both areas

// The way for a pair whose U begins with F B_R (F = R, or T_L for x = 10);
// *n its transform length.
static int trunc_pair_way(const TruncNum* F, const TruncNum* BL, const TruncNum* TR, const TruncNum* BR, int cap,
                          int* n) {
  const int32_t LF = trunc_len_get(F), LBL = trunc_len_get(BL), LTR = trunc_len_get(TR), LBR = trunc_len_get(BR);
  const TruncPlan p1 = trunc_mul_plan(LF, LBR, LF + LBR, cap);
  const TruncPlan p4 = trunc_mul_plan(LBL, LBR, LBL + LBR, cap);
  const TruncPlan p3 = trunc_mul_plan(LTR, LBL, LTR + LBL, cap);
  *n = p1.N;
  if (p1.blocks == 1 && p4.blocks == 1 && p4.N == p1.N && p3.kept_N == p1.N) return PAIR_BR_BL;
  // B_R by itself in both (b of each plan) and B_L's spectrum not shared already.
  const bool bl_shared = p3.kept_N != 0 && trunc_mul_plan(LBR, LBL, LBR + LBL, cap).kept_N == p3.kept_N;
  if (p1.kept_N != 0 && p4.kept_N == p1.kept_N && !bl_shared) return PAIR_BR;
  return PAIR_PLAIN;
}

// One pair by way PAIR_BR or PAIR_BR_BL at length N, U's first product F B_R
// (then times T_L where TL is not null, else shifted by R's LR for x = 10)
// written at p.  park: room for two records of cap limbs, apart from all else.
// Returns the position after the new node.
static TruncNum* trunc_merge_shared_br(TruncNum* p, const TruncNum* F, const TruncNum* TL, int32_t LR,
                                       const TruncNum* BL, const TruncNum* TR, const TruncNum* BR, int cap,
                                       double* scratch, TruncNum* park, int way, int N) {
  const int32_t LF = trunc_len_get(F), LBL = trunc_len_get(BL), LTR = trunc_len_get(TR), LBR = trunc_len_get(BR);
  TruncNum* const Wp = park;
  TruncNum* const Vp = park + cap + 2;
  [[maybe_unused]] const TruncNum* const next = trunc_next(BR, cap);
  // U's first product reads F, T_L itself for x = 10, into the scratch first.
  assert(trunc_room_before(p, F, BR, cap, TL != nullptr ? TL : F));
  if (way == PAIR_BR_BL) {
    double* const work = scratch;
    double* const op = scratch + N + SPECTRUM_PAD;
    const TruncPlan p1 = trunc_mul_plan(LF, LBR, LF + LBR, cap);
    trunc_spectrum(BR, p1.lb, work, N);
    trunc_mul_by_spectrum(F, LBR, work, p, LF, LBR, LF + LBR, op, cap, N);
    const TruncPlan p4 = trunc_mul_plan(LBR, LBL, LBR + LBL, cap);
    trunc_spectrum(BL, p4.lb, op, N);
    trunc_mul_spectra(work, LBR, op, LBL, Wp, LBR, LBL, LBR + LBL, cap, N);
    trunc_mul_by_spectrum(TR, LBL, op, Vp, LTR, LBL, LTR + LBL, scratch, cap, N);
  } else {
    trunc_mul_keep(F, BR, p, LF, LBR, LF + LBR, scratch, cap);
    trunc_mul_by_kept(BL, BR, Wp, LBL, LBR, LBL + LBR, scratch, cap, N);
  }
  if (TL != nullptr) {
    assert(trunc_room_before(p, p, TL, cap, TL));
    trunc_mul_full(p, TL, p, cap, scratch);
  } else {
    assert(p + stored(LR - 1 + trunc_len_get(p), cap) + 2 <= next);
    trunc_shift(p, LR, cap);
  }
  TruncNum* V = Vp;
  if (way == PAIR_BR) {
    V = trunc_next(p, cap);
    assert(trunc_room_before(V, TR, BL, cap, BL));
    trunc_mul_full(TR, BL, V, cap, scratch);
  }
  trunc_add_shifted(p, V, trunc_len_get(p), trunc_len_get(V), cap);
  TruncNum* const W = trunc_next(p, cap);
  const int32_t sizeW = stored(trunc_len_get(Wp), cap) + 2;
  assert(W + sizeW <= next);
  memcpy(W, Wp, (size_t)sizeW * sizeof(TruncNum));
  return W + sizeW;
}

void trunc_level_merge(TruncNum* out, const TruncNum* R, const TruncNum* in, int count, int cap,
                       double* scratch, TruncNum* park) {
  TruncNum* p = out;
  for (int i = 0; i < count / 2; i++) {
    const TruncNum* TL = in;
    const TruncNum* BL = trunc_next(TL, cap);
    const TruncNum* TR = trunc_next(BL, cap);
    const TruncNum* BR = trunc_next(TR, cap);
    in = trunc_next(BR, cap);
    int N = 0;
    const int way = trunc_pair_way(R, BL, TR, BR, cap, &N);
    if (way != PAIR_PLAIN) {
      p = trunc_merge_shared_br(p, R, TL, 0, BL, TR, BR, cap, scratch, park, way, N);
      continue;
    }
    assert(trunc_room_before(p, R, BR, cap, TL));
    trunc_mul_full(R, BR, p, cap, scratch);
    assert(trunc_room_before(p, p, TL, cap, TL));
    trunc_mul_full(p, TL, p, cap, scratch);
    p = trunc_merge_finish(p, BL, TR, BR, cap, scratch);
  }
  if (count & 1) {
    // Trailing node: merged with an empty right node (0, 1), giving (R T, B).
    const TruncNum* B = trunc_next(in, cap);
    const int32_t sizeB = stored(trunc_len_get(B), cap) + 2;
    assert(trunc_room_before(p, R, in, cap, in));
    trunc_mul_full(R, in, p, cap, scratch);
    p = trunc_next(p, cap);
    assert(p <= B);
    memmove(p, B, (size_t)sizeB * sizeof(TruncNum));
  }
}

void trunc_level_merge_pow10(TruncNum* out, const TruncNum* R, const TruncNum* in, int count, int cap,
                             double* scratch, TruncNum* park) {
  // The series driver's counts for x = 10 are even.
  assert(count % 2 == 0);
  const int32_t LR = trunc_len_get(R);
  TruncNum* p = out;
  for (int i = 0; i < count / 2; i++) {
    const TruncNum* TL = in;
    const TruncNum* BL = trunc_next(TL, cap);
    const TruncNum* TR = trunc_next(BL, cap);
    const TruncNum* BR = trunc_next(TR, cap);
    in = trunc_next(BR, cap);
    int N = 0;
    // U = B_R T_L: the way of a pair whose first product is T_L B_R.
    const int way = trunc_pair_way(TL, BL, TR, BR, cap, &N);
    if (way != PAIR_PLAIN) {
      p = trunc_merge_shared_br(p, TL, nullptr, LR, BL, TR, BR, cap, scratch, park, way, N);
      continue;
    }
    // The shifted product takes L_R - 1 more places: room for R B_R T_L.
    assert(p + stored(LR - 1 + trunc_len_get(BR) + trunc_len_get(TL), cap) + 2 <= TL);
    trunc_mul_full(BR, TL, p, cap, scratch);
    trunc_shift(p, LR, cap);
    p = trunc_merge_finish(p, BL, TR, BR, cap, scratch);
  }
}

int trunc_add_run_portable(TruncNum* x, const TruncNum* y, int hi, int o) {
  int carry = 0;
  for (int j = hi; j > o; j--) {
    int s = x[j] + y[j - o] + carry;
    carry = s >= TRUNC_BASE;
    x[j] = (TruncNum)(carry ? s - TRUNC_BASE : s);
  }
  return carry;
}

int trunc_add_run(TruncNum* x, const TruncNum* y, int hi, int o) {
  return cpu_tier_run([&]<CpuTier t>() {
    if constexpr (t >= CPU_TIER_AVX2)
      return trunc_add_run_avx2(x, y, hi, o);
    else
      return trunc_add_run_portable(x, y, hi, o);
  });
}

void trunc_add_shifted(TruncNum* X, const TruncNum* Y, int32_t LX, int32_t LY, int cap) {
  assert(LY <= LX);
  TruncNum* x = trunc_limbs_at(X);        // x[j] is limb j of X
  const TruncNum* y = trunc_limbs_at(Y);  // y[i] is limb i of Y
  const int32_t S = stored(LX, cap);
  int32_t o = LX - LY < cap ? LX - LY : cap;
  // Y's limbs below X's last stored limb are not added.
  int carry = o < S ? trunc_add_run(x, y, S, o) : 0;
  // carry is 0 or 1 here.
  while (carry) {
    if (o == 0) {
      // The carry leaves the top: one more limb, stored below the cap; at the
      // cap the last stored limb is lost.
      const int32_t keep = S < cap ? S : cap - 1;
      memmove(x + 2, x + 1, (size_t)keep * sizeof(TruncNum));
      x[1] = 1;
      trunc_len_set(X, LX + 1);
      return;
    }
    if (++x[o] == TRUNC_BASE) {
      x[o] = 0;
      o--;
    } else {
      carry = 0;
    }
  }
}

void trunc_shift(TruncNum* X, int32_t k, int cap) {
  const int32_t L = trunc_len_get(X);
  const int32_t L2 = L + k - 1;
  const int32_t from = stored(L, cap), to = stored(L2, cap);
  if (to > from) memset(trunc_limbs_at(X) + from + 1, 0, (size_t)(to - from) * sizeof(TruncNum));
  trunc_len_set(X, L2);
}

void trunc_pow10_double(TruncNum* P, int cap) {
  const int32_t L = trunc_len_get(P);
  assert(trunc_limbs_at(P)[1] == 1);
  const int32_t L2 = 2 * L - 1;
  const int32_t from = stored(L, cap), to = stored(L2, cap);
  if (to > from) memset(trunc_limbs_at(P) + from + 1, 0, (size_t)(to - from) * sizeof(TruncNum));
  trunc_len_set(P, L2);
}

void trunc_square(TruncNum* X, int cap, double* scratch) {
  const int32_t s = stored(trunc_len_get(X), cap);
  trunc_square_fft(X, X, s, 2 * s < cap ? 2 * s : cap, scratch);
}
