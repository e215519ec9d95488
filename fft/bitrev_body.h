// SPDX-License-Identifier: MIT
// The bit-reversal enumerations and their exchanges, written once for a
// register V of one, two or four complex values.  Private to fft/:
// fft/bitrev.cpp runs them with one value a register (C2), fft/bitrev_wide.h
// with two (C4) or four (C8).  Values are only moved (and conjugated), so the
// results are identical at every width.
//
// Two walks: bitrev_general for arrays that sit in the first-level cache (the
// field enumeration of fft/bitrev.cpp, groups of 8 or 16 swaps), bitrev_tiled
// for larger ones (4 x 4 tiles of whole cache lines, below).  Both move
// squares of values: a group's swaps are exchanges of 2 x 2 squares, a tile's
// of 4 x 4, each done as L x L blocks of registers transposed (bitrev_square).
#pragma once

#include <cassert>

#include "fft/complex2.h"
#include "fft/params_portable.h"

// r + 1 counted from the top, in a field of offsets whose highest bit is top:
// the field reversed, incremented, reversed.  Past the field's last value the
// result is meaningless (callers do not use it).
static inline int rev_increment_at(int r, int top) {
  int i = top;
  r ^= i;
  while (r < i) {
    i >>= 1;
    r ^= i;
  }
  return r;
}

// The same in the high field of bitrev_general, whose highest bit is at n/4.
static inline int rev_increment(int r, int n) { return rev_increment_at(r, n / 4); }

// Exchanges the complex values at x and y, each as one 16-byte vector; conj
// negates both imaginary parts.
template <bool conj>
static inline void swap_at(double* x, double* y) {
  const C2 u = cx_load(x), v = cx_load(y);
  cx_store(x, conj ? cx_conj(v) : v);
  cx_store(y, conj ? cx_conj(u) : u);
}

// The same at offsets p and q of a.
template <bool conj>
static inline void swap2(double* a, int p, int q) {
  swap_at<conj>(a + p, a + q);
}

template <bool conj>
static inline void conj_in_place(double* a, int p) {
  if (conj) a[p + 1] = -a[p + 1];
}

// ---- Squares of values ----
//
// An S x S square (S = 2 or 4) at j has rows `row` doubles apart, S values a
// row.  bitrev_square exchanges the value at (u, v) of the square at j with the
// one at (rev v, rev u) of the square at k, rev reversing the bits of an index
// below S (for S = 2 the identity); self: j = k, a square that is its own
// mirror, each pair once and the values with u = rev v left in place (but
// conjugated).  With L values a register the squares are cut into L x L
// blocks, rows rev(aL + i) and columns bL ... bL + L - 1 (block (a, b)); block
// (a, b) of j and block (b, a) of k hold mirrors, j's row i, lane l going to k's
// row l, lane i: each block is loaded, transposed (cx_transpose) and stored at
// the other's place.

constexpr int bitrev_rev_bits(int s, int x) { return s == 4 ? ((x & 1) << 1) | (x >> 1) : x; }

template <int S, class V, bool conj, bool self>
__attribute__((always_inline)) static inline void bitrev_square(double* j, double* k, long row) {
  constexpr int L = cx_lanes<V>, B = S / L;
  static_assert(L <= S, "a register fits in a row of the square");
  auto put = [](double* o, V v) __attribute__((always_inline)) { cx_store(o, conj ? cx_conj(v) : v); };
  for (int ai = 0; ai < B; ++ai)  // one value a register: j's rows in order
    for (int b = 0; b < B; ++b) {
      const int a = L == 1 ? bitrev_rev_bits(S, ai) : ai;
      if (self && (b < a || (b == a && L == 1 && !conj))) continue;
      V r[L], q[L];
      for (int i = 0; i < L; ++i) r[i] = cx_load_as<V>(j + bitrev_rev_bits(S, a * L + i) * row + 2 * b * L);
      cx_transpose(r);
      if (self && a == b) {
        for (int i = 0; i < L; ++i) put(j + bitrev_rev_bits(S, a * L + i) * row + 2 * b * L, r[i]);
        continue;
      }
      for (int l = 0; l < L; ++l) q[l] = cx_load_as<V>(k + bitrev_rev_bits(S, b * L + l) * row + 2 * a * L);
      cx_transpose(q);
      for (int l = 0; l < L; ++l) put(k + bitrev_rev_bits(S, b * L + l) * row + 2 * a * L, r[l]);
      for (int i = 0; i < L; ++i) put(j + bitrev_rev_bits(S, a * L + i) * row + 2 * b * L, q[i]);
    }
}

// The register of a 2 x 2 square: V, or two values where V holds four.
template <class V>
using BitrevQuadReg = typename CxHalf<V>::type;

// ---- Small arrays: the field enumeration of fft/bitrev.cpp ----

// The four swaps of one middle combination: p + {0, 2, h, 2 + h} with
// q + {0, h, 2, 2 + h}, h = n/2 the top bit (bit 0 and top bit exchanged): the
// 2 x 2 squares of rows h apart at p and q.
template <class V, bool conj>
__attribute__((always_inline)) static inline void swap_quad(double* a, int p, int q, int h) {
  bitrev_square<2, BitrevQuadReg<V>, conj, false>(a + p, a + q, h);
}

// The enumeration, its groups' swaps as swap_quad<V>.  Each group (j, k) uses
// half of each cache line it touches; within the first-level cache that costs
// nothing.
template <class V, bool conj>
static inline void bitrev_general(int n, double* a) {
  int m = 4, l = n / 4;
  while (l > 8) {
    m *= 2;
    l /= 4;
  }
  const int h = n / 2;
  const bool even = l == 8;  // b even: middle bits at offsets m and 2m, exchanged
  const int m2 = 2 * m, m3 = 3 * m;
  auto group = [&](int j, int k) __attribute__((always_inline)) {
    if (even) {
      swap_quad<V, conj>(a, j, k, h);
      swap_quad<V, conj>(a, j + m, k + m2, h);
      swap_quad<V, conj>(a, j + m2, k + m, h);
      swap_quad<V, conj>(a, j + m3, k + m3, h);
    } else {  // b odd: one middle bit at offset m, kept
      swap_quad<V, conj>(a, j, k, h);
      swap_quad<V, conj>(a, j + m, k + m, h);
    }
  };
  auto diagonal = [&](int j) __attribute__((always_inline)) {
    if (even) {
      swap2<conj>(a, j + 2, j + h);
      swap2<conj>(a, j + m, j + m2);
      swap2<conj>(a, j + 2 + m, j + m2 + h);
      swap2<conj>(a, j + 2 + m2, j + m + h);
      swap2<conj>(a, j + 2 + m3, j + m3 + h);
      swap2<conj>(a, j + 2 + m + h, j + 2 + m2 + h);
      conj_in_place<conj>(a, j);
      conj_in_place<conj>(a, j + m3);
      conj_in_place<conj>(a, j + 2 + h);
      conj_in_place<conj>(a, j + 2 + m3 + h);
    } else {
      swap2<conj>(a, j + 2, j + h);
      swap2<conj>(a, j + 2 + m, j + m + h);
      conj_in_place<conj>(a, j);
      conj_in_place<conj>(a, j + m);
      conj_in_place<conj>(a, j + 2 + h);
      conj_in_place<conj>(a, j + 2 + m + h);
    }
  };
  int j0 = 0;
  for (int k0 = 0; k0 < m; k0 += 4) {
    int k = k0;
    for (int j = j0; j < j0 + k0; j += 4) {
      group(j, k);
      k = rev_increment(k, n);
    }
    diagonal(j0 + k0);
    j0 = rev_increment(j0, n);
  }
}

// ---- Large arrays: tiles of whole lines ----
//
// The complex index p of b bits (N = n/2 = 2^b values) is cut into a tile row
// (the two top bits), a tile index t (the middle b - 4 bits) and a tile column
// (the two low bits):
//
//   p = row * N/4 + 4 t + column,   row, column < 4
//
// so each row of a tile is four consecutive values, one 64-byte line of an
// aligned array, and the rows of a tile are N/4 values (n/4 doubles) apart.
// Reversal maps the value at (row u, column v) of tile t to (rev2 v, rev2 u)
// of tile rev(t), rev2 reversing two bits and rev the b - 4 bits of t: a tile
// and its mirror exchange all their values, a tile that is its own mirror
// permutes itself.  Every line is read and written once, whole.
//
// The tile index is cut as the indices of bitrev_general are: a low field of
// f bits, a middle of c bits, a high field of f bits, b - 4 = 2f + c:
//
//   | high field (f) | middle (c) | low field (f) |
//
// c = 1 (b odd): the middle bit is kept.  c = 2: the two middle bits are
// exchanged, so a group holds four tile exchanges, at four different
// first-level cache sets while the middle is below 4 KiB (kTileMiddleSpan).
// c = 0 otherwise.  A group is the (1, 2 or 4) tile exchanges of one low
// field d and high field rev(v), with their partners of low field v and high
// field rev(d), d < v; at d = v the group is its own mirror (its diagonal).
//
// Order.  The rows of a tile share one first-level cache set (their distance
// is a multiple of 4 KiB from n = 2^11 on), and so do all tiles whose six low
// index bits agree, all tiles of one low field once it has six bits.  Walking
// d for a fixed v (the order of bitrev_general) puts the partner lines of a
// long run into one set, which thrashes before the lines are written back
// (portable tier, 2^17 doubles: 0.76 against 0.40 ns a value).  So the pairs
// (d, v) go in blocks of G x G (G = 4, or 8 for the avx2 walks without a
// middle): d = G bd + y, v = G bv + x, bd <= bv; within a block the groups run
// as G rounds of G with distinct x and distinct y, so G consecutive groups
// touch 2G sets, and the lines of the j side continue those of the previous
// block (bd - 1).
// Offsets are in doubles: tile index t at 8 t, tile row r at r * n/4.

// The tile exchanges of the walk below, V values a register, in blocks of
// 2^block_bits x 2^block_bits tile pairs where the walk has no middle: (u, v)
// of the tile at j <-> (rev2 v, rev2 u) of the tile at k, rows q doubles apart.
template <class V, bool conj, int block_bits>
struct BitrevTiles {
  static constexpr int kBlockBits = block_bits;
  __attribute__((always_inline)) static void swap(double* j, double* k, long q) {
    bitrev_square<4, V, conj, false>(j, k, q);
  }
  // A tile that is its own mirror.
  __attribute__((always_inline)) static void diagonal(double* j, long q) { bitrev_square<4, V, conj, true>(j, j, q); }
};

// The tile walk for a middle of c bits and low and high fields of f >= g
// bits, in blocks of 2^g x 2^g.  Tiles::swap(j, k, q) exchanges the tiles at j and k (mirrors),
// Tiles::diagonal(j, q) permutes a tile that is its own mirror.
template <class Tiles, int c, int g = 2>
static inline void bitrev_tile_blocks(int n, int f, double* a) {
  constexpr int G = 1 << g;
  const int top = n / 8;  // the highest bit of the high field
  const long q = n / 4;   // tile row
  const int m1 = 8 << f, m2 = 16 << f;  // the middle bits
  // rev(v) of v = G bv + x is rev(bv) (a field below top / G) plus the g
  // bits of x reversed at the top: r[x].
  int r[G];
  for (int x = 0; x < G; ++x) {
    r[x] = 0;
    for (int i = 0; i < g; ++i)
      if ((x >> i) & 1) r[x] += top >> i;
  }
  auto group = [&](int j, int k) __attribute__((always_inline)) {
    Tiles::swap(a + j, a + k, q);
    if (c == 1) Tiles::swap(a + j + m1, a + k + m1, q);
    if (c == 2) {
      Tiles::swap(a + j + m1, a + k + m2, q);
      Tiles::swap(a + j + m2, a + k + m1, q);
      Tiles::swap(a + j + m1 + m2, a + k + m1 + m2, q);
    }
  };
  auto diagonal = [&](int j) __attribute__((always_inline)) {
    Tiles::diagonal(a + j, q);
    if (c == 1) Tiles::diagonal(a + j + m1, q);
    if (c == 2) {
      Tiles::swap(a + j + m1, a + j + m2, q);
      Tiles::diagonal(a + j + m1 + m2, q);
    }
  };
  const int blocks = 1 << (f - g);
  int rbv = 0;  // rev(bv)
  for (int bv = 0; bv < blocks; ++bv) {
    const int v = 8 * G * bv;
    int rbd = 0;  // rev(bd)
    for (int bd = 0; bd < bv; ++bd) {
      const int d = 8 * G * bd;
      for (int s = 0; s < G; ++s)
        for (int x = 0; x < G; ++x) {
          const int y = (x + s) & (G - 1);
          group(rbv + r[x] + d + 8 * y, rbd + r[y] + v + 8 * x);
        }
      rbd = rev_increment_at(rbd, top / G);
    }
    for (int x = 0; x < G; ++x)
      for (int y = 0; y < x; ++y) group(rbv + r[x] + v + 8 * y, rbv + r[y] + v + 8 * x);
    for (int x = 0; x < G; ++x) diagonal(rbv + r[x] + v + 8 * x);
    rbv = rev_increment_at(rbv, top / G);
  }
}

// n >= 2^11 doubles (f >= 2 for every middle).  A middle is walked within
// each group while its lowest bit lies below kTileMiddleSpan; beyond, its
// tiles would share their cache sets, and the walk goes without it: an
// exchanged pair of middle bits is taken into the fields (f + 1 bits each),
// a kept middle bit splits the array into two walks, one for each value.
template <class Tiles>
static inline void bitrev_tiled(int n, double* a) {
  int lg = 0;
  while ((1 << lg) < n) ++lg;
  const int mid = lg - 5;  // b - 4 = lg - 1 - 4
  constexpr int g = Tiles::kBlockBits;
  static_assert(kTileMiddleSpan >= (8 << g), "a walk without a middle has fields of fewer than g bits");
  assert(n >= 1 << 11);
  if (mid % 2) {
    const int f = mid / 2;
    if ((8 << f) < kTileMiddleSpan) {
      bitrev_tile_blocks<Tiles, 1>(n, f, a);
    } else {
      bitrev_tile_blocks<Tiles, 0, g>(n, f, a);
      bitrev_tile_blocks<Tiles, 0, g>(n, f, a + (8 << f));
    }
  } else {
    const int f = mid / 2 - 1;
    if ((8 << f) < kTileMiddleSpan)
      bitrev_tile_blocks<Tiles, 2>(n, f, a);
    else
      bitrev_tile_blocks<Tiles, 0, g>(n, f + 1, a);
  }
}
