// SPDX-License-Identifier: MIT
// Bit-reversal permutations of the wide tiers: the enumerations of
// fft/bitrev_body.h with their swaps done as exchanges of 256-bit registers,
// the field enumeration up to kWideMoves doubles (fft/params_avx2.h), the tile
// walk above.  Values are only moved (and conjugated), so the results are
// identical to the portable routines'.  Private to fft/, internal linkage, as
// fft/cfft_wide.h.
//
// swap_quad exchanges p, p+2, p+h, p+2+h with q, q+h, q+2, q+2+h (doubles, h =
// n/2): with A = (p, p+2), B = (p+h, p+2+h), C = (q, q+2), D = (q+h, q+2+h)
// as registers of two values, it is the 2x2 transpose
//   A <- (C0, D0),  B <- (C1, D1),  C <- (A0, B0),  D <- (A1, B1).

#pragma once

#include "fft/complex4.h"  // the wide vocabulary, before every body

#include "fft/bitrev_body.h"
#include "fft/fft_internal.h"
#include "fft/params_avx2.h"

#include <cassert>

static_assert(2 * kWideMoves >= 1 << 11, "the tile walk starts at 2^11 doubles");

namespace {

// The 2x2 exchange of registers of two values: with A, B at p, p + h and C, D
// at q, q + h, A <- (C0, D0), B <- (C1, D1), C <- (A0, B0), D <- (A1, B1).
// p = q transposes A, B in place.
template <bool conj>
inline void exchange(double* p, double* q, long h) {
  const C4 x = cx_load_as<C4>(p), y = cx_load_as<C4>(p + h);
  const C4 u = cx_load_as<C4>(q), v = cx_load_as<C4>(q + h);
  auto put = [](double* o, C4 lo, C4 hi, bool high) {
    const C4 t = high ? __builtin_shufflevector(lo, hi, 2, 3, 6, 7) : __builtin_shufflevector(lo, hi, 0, 1, 4, 5);
    cx_store(o, conj ? cx_conj(t) : t);
  };
  put(p, u, v, false);
  put(p + h, u, v, true);
  put(q, x, y, false);
  put(q + h, x, y, true);
}

template <bool conj>
struct WideQuads {
  static void swap(double* a, int p, int q, int h) { exchange<conj>(a + p, a + q, h); }
};

// A tile exchange (fft/bitrev_body.h), (u, v) of tile j <-> (rev2 v, rev2 u)
// of tile k, as four of these, rows q doubles apart, a row's halves (columns
// 0-1, 2-3) 4 doubles apart.  Tile j's rows 0 and 2 (A, B), first halves,
// with tile k's rows 0 and 2 (C, D), first halves; j's rows 1 and 3, first
// halves, with k's rows 0 and 2, second halves; j's rows 0 and 2, second
// halves, with k's rows 1 and 3, first halves; rows 1 and 3, second halves,
// with each other.  A tile that is its own mirror: the second and third are
// one exchange, the first and last transpose in place.
template <bool conj>
struct WideTiles {
  static constexpr int kBlockBits = kWideTileBlockBits;
  static void swap(double* j, double* k, long q) {
    exchange<conj>(j, k, 2 * q);
    exchange<conj>(j + q, k + 4, 2 * q);
    exchange<conj>(j + 4, k + q, 2 * q);
    exchange<conj>(j + q + 4, k + q + 4, 2 * q);
  }
  static void diagonal(double* j, long q) {
    exchange<conj>(j, j, 2 * q);
    exchange<conj>(j + q, j + 4, 2 * q);
    exchange<conj>(j + q + 4, j + q + 4, 2 * q);
  }
};

// bitrev_swap (conj: bitrev_swap_conj) with register exchanges.  n >= 64.
template <bool conj>
__attribute__((noinline)) void bitrev_wide(int n, double* a) {
  assert(n >= 64 && (n & (n - 1)) == 0);
  if (n <= kWideMoves)
    bitrev_general<conj, WideQuads<conj>>(n, a);
  else
    bitrev_tiled<WideTiles<conj>>(n, a);
}

}  // namespace
