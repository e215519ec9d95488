// SPDX-License-Identifier: MIT
// The bit-reversal enumeration, written once.  Private to fft/:
// fft/bitrev.cpp runs it with one complex value per move, fft/bitrev_avx2.cpp
// with the four swaps of a group as one 2x2 exchange of 256-bit registers.
// Both only move values (and flip signs), so their results are identical.
#pragma once

#include "fft/complex2.h"
#include "fft/params_portable.h"

// r + 1 counted from the top: the high field of r reversed, incremented, reversed.
static inline int rev_increment(int r, int n) {
  int i = n / 4;
  r ^= i;
  while (r < i) {
    i >>= 1;
    r ^= i;
  }
  return r;
}

// Exchanges the complex values at p and q; conj negates both imaginary parts.
// vec: each value as one 16-byte vector (arrays up to kVectorMoves doubles),
// else as scalars.

template <bool conj, bool vec>
static inline void swap2(double* a, int p, int q) {
  if (vec) {
    const C2 x = cx_load(a + p), y = cx_load(a + q);
    cx_store(a + p, conj ? cx_conj(y) : y);
    cx_store(a + q, conj ? cx_conj(x) : x);
    return;
  }
  double r = a[p], i = a[p + 1];
  a[p] = a[q];
  a[p + 1] = conj ? -a[q + 1] : a[q + 1];
  a[q] = r;
  a[q + 1] = conj ? -i : i;
}

template <bool conj>
static inline void conj_in_place(double* a, int p) {
  if (conj) a[p + 1] = -a[p + 1];
}

// The four swaps of one middle combination: p + {0, 2, h, 2 + h} with
// q + {0, h, 2, 2 + h}, h = n/2 the top bit (bit 0 and top bit exchanged).
template <bool conj, bool vec>
static inline void swap_quad(double* a, int p, int q, int h) {
  swap2<conj, vec>(a, p, q);
  swap2<conj, vec>(a, p + 2, q + h);
  swap2<conj, vec>(a, p + h, q + 2);
  swap2<conj, vec>(a, p + 2 + h, q + 2 + h);
}

// The four swaps of swap_quad for the enumeration below, one value at a time.
template <bool conj, bool vec>
struct PortableQuads {
  static void swap(double* a, int p, int q, int h) { swap_quad<conj, vec>(a, p, q, h); }
};

// The enumeration; Quads::swap(a, p, q, h) does the four swaps of swap_quad.
//
// Order of the groups.  A group (j, k) uses half of each cache line on the k
// side (k and k + 2 of the line k .. k + 7); the other half belongs to the
// group (j + n/4, k + 4) of the next outer step, k0 + 4.  So the outer steps
// go in pairs (k0, k0 + 4), their inner loops side by side, and each line of
// the k side is used whole while it is in the cache.  The second step's inner
// loop is one longer; its extra group and the two diagonals come after.  This
// pays once the array leaves the first-level cache (2^14 doubles: 9.1 -> 5.7
// us, 2^18: 0.29 -> 0.15-0.17 ms, 2^19: 0.59 -> 0.51 ms) and was even at
// 2^15 .. 2^17; smaller arrays keep one outer step at a time (kPairedSteps).

template <bool conj, bool vec, class Quads = PortableQuads<conj, vec>>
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
      Quads::swap(a, j, k, h);
      Quads::swap(a, j + m, k + m2, h);
      Quads::swap(a, j + m2, k + m, h);
      Quads::swap(a, j + m3, k + m3, h);
    } else {  // b odd: one middle bit at offset m, kept
      Quads::swap(a, j, k, h);
      Quads::swap(a, j + m, k + m, h);
    }
  };
  auto diagonal = [&](int j) __attribute__((always_inline)) {
    if (even) {
      swap2<conj, vec>(a, j + 2, j + h);
      swap2<conj, vec>(a, j + m, j + m2);
      swap2<conj, vec>(a, j + 2 + m, j + m2 + h);
      swap2<conj, vec>(a, j + 2 + m2, j + m + h);
      swap2<conj, vec>(a, j + 2 + m3, j + m3 + h);
      swap2<conj, vec>(a, j + 2 + m + h, j + 2 + m2 + h);
      conj_in_place<conj>(a, j);
      conj_in_place<conj>(a, j + m3);
      conj_in_place<conj>(a, j + 2 + h);
      conj_in_place<conj>(a, j + 2 + m3 + h);
    } else {
      swap2<conj, vec>(a, j + 2, j + h);
      swap2<conj, vec>(a, j + 2 + m, j + m + h);
      conj_in_place<conj>(a, j);
      conj_in_place<conj>(a, j + m);
      conj_in_place<conj>(a, j + 2 + h);
      conj_in_place<conj>(a, j + 2 + m + h);
    }
  };
  int j0 = 0;
  if (n < kPairedSteps) {
    for (int k0 = 0; k0 < m; k0 += 4) {
      int k = k0;
      for (int j = j0; j < j0 + k0; j += 4) {
        group(j, k);
        k = rev_increment(k, n);
      }
      diagonal(j0 + k0);
      j0 = rev_increment(j0, n);
    }
    return;
  }
  for (int k0 = 0; k0 < m; k0 += 8) {
    // k0 has bit 4 clear, so the partner step's mirror is j0 + n/4.
    const int j1 = rev_increment(j0, n);
    int k = k0;
    for (int d = 0; d < k0; d += 4) {
      group(j0 + d, k);
      group(j1 + d, k + 4);
      k = rev_increment(k, n);
    }
    diagonal(j0 + k0);
    group(j1 + k0, k + 4);
    diagonal(j1 + k0 + 4);
    j0 = rev_increment(j1, n);
  }
}
