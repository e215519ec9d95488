// Bit-reversal permutations of complex values, without index tables.
//
// A complex index p of b bits is cut into five fields, drawn here from the
// highest bit (left) to the lowest (right):
//
//   | top bit | high field (f bits) | middle (1 or 2 bits) | low field (f bits) | bit 0 |
//
// Reversal exchanges bit 0 with the top bit, mirrors the low field onto the
// high field, and keeps (one bit) or exchanges (two bits) the middle.  The
// outer loop runs over the low-field values k0 with their mirrors j0 in the
// high field; the inner loop over the indices j below the diagonal (low field
// < k0, high field j0) with their partners k.  Each (j, k) fixes a group of 8
// or 16 swaps over the combinations x of bit 0, middle and top bit: j + x with
// k + rev(x).  On the diagonal (low field k0, high field j0) only the x with
// rev(x) != x move.  Offsets below are in doubles (twice the complex index).
//
// The mirrors j0 and k advance by reversed-carry increments: add one at the
// highest bit of the high field (offset n/4) and let the carry run downwards.

#include "fft/complex2.h"
#include "fft/fft_internal.h"

#include <cassert>

namespace {

// r + 1 counted from the top: the high field of r reversed, incremented, reversed.
inline int rev_increment(int r, int n) {
  int i = n / 4;
  r ^= i;
  while (r < i) {
    i >>= 1;
    r ^= i;
  }
  return r;
}

// Exchanges the complex values at p and q; conj negates both imaginary parts.
// Arrays up to kVectorMoves doubles move each value as one 16-byte vector;
// larger ones move scalars, which for arrays beyond the second-level cache
// measured faster (0.37 against 0.52 ms at 2^19 doubles).
constexpr int kVectorMoves = 1 << 14;

template <bool conj, bool vec>
inline void swap2(double* a, int p, int q) {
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
inline void conj_in_place(double* a, int p) {
  if (conj) a[p + 1] = -a[p + 1];
}

// The four swaps of one middle combination: p + {0, 2, h, 2 + h} with
// q + {0, h, 2, 2 + h}, h = n/2 the top bit (bit 0 and top bit exchanged).
template <bool conj, bool vec>
inline void swap_quad(double* a, int p, int q, int h) {
  swap2<conj, vec>(a, p, q);
  swap2<conj, vec>(a, p + 2, q + h);
  swap2<conj, vec>(a, p + h, q + 2);
  swap2<conj, vec>(a, p + 2 + h, q + 2 + h);
}

template <bool conj, bool vec>
inline void bitrev_general(int n, double* a) {
  int m = 4, l = n / 4;
  while (l > 8) {
    m *= 2;
    l /= 4;
  }
  const int h = n / 2;
  int j0 = 0;
  if (l == 8) {
    // b even: middle bits at offsets m and 2m, exchanged by the reversal.
    const int m2 = 2 * m, m3 = 3 * m;
    for (int k0 = 0; k0 < m; k0 += 4) {
      int k = k0;
      for (int j = j0; j < j0 + k0; j += 4) {
        swap_quad<conj, vec>(a, j, k, h);
        swap_quad<conj, vec>(a, j + m, k + m2, h);
        swap_quad<conj, vec>(a, j + m2, k + m, h);
        swap_quad<conj, vec>(a, j + m3, k + m3, h);
        k = rev_increment(k, n);
      }
      const int j = j0 + k0;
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
      j0 = rev_increment(j0, n);
    }
  } else {
    // b odd: one middle bit at offset m, kept by the reversal.
    for (int k0 = 0; k0 < m; k0 += 4) {
      int k = k0;
      for (int j = j0; j < j0 + k0; j += 4) {
        swap_quad<conj, vec>(a, j, k, h);
        swap_quad<conj, vec>(a, j + m, k + m, h);
        k = rev_increment(k, n);
      }
      const int j = j0 + k0;
      swap2<conj, vec>(a, j + 2, j + h);
      swap2<conj, vec>(a, j + 2 + m, j + m + h);
      conj_in_place<conj>(a, j);
      conj_in_place<conj>(a, j + m);
      conj_in_place<conj>(a, j + 2 + h);
      conj_in_place<conj>(a, j + 2 + m + h);
      j0 = rev_increment(j0, n);
    }
  }
}

}  // namespace

void bitrev_swap(int n, double* a) {
  assert(n >= 64 && (n & (n - 1)) == 0);
  if (n <= kVectorMoves)
    bitrev_general<false, true>(n, a);
  else
    bitrev_general<false, false>(n, a);
}

void bitrev_swap_conj(int n, double* a) {
  assert(n >= 64 && (n & (n - 1)) == 0);
  if (n <= kVectorMoves)
    bitrev_general<true, true>(n, a);
  else
    bitrev_general<true, false>(n, a);
}

// ---- Fixed sizes: out[p] = in[source p], straight-line ----

// Sources 0, 4, 2, 6, 1, 5, 3, 7: swaps 1 <-> 4 and 3 <-> 6.
void bitrev_swap8(double* a) {
  double t0 = a[2], t1 = a[3];
  a[2] = a[8];
  a[3] = a[9];
  a[8] = t0;
  a[9] = t1;
  t0 = a[6];
  t1 = a[7];
  a[6] = a[12];
  a[7] = a[13];
  a[12] = t0;
  a[13] = t1;
}

// Sources 0, 7, 3, 5, 1, 6, 2, 4 (cycles 1 7 4 and 2 3 5 6): all values read first.
void bitrev_swap8_negidx(double* a) {
  double x1r = a[2], x1i = a[3], x2r = a[4], x2i = a[5], x3r = a[6], x3i = a[7];
  double x4r = a[8], x4i = a[9], x5r = a[10], x5i = a[11], x6r = a[12], x6i = a[13];
  double x7r = a[14], x7i = a[15];
  a[2] = x7r;
  a[3] = x7i;
  a[4] = x3r;
  a[5] = x3i;
  a[6] = x5r;
  a[7] = x5i;
  a[8] = x1r;
  a[9] = x1i;
  a[10] = x6r;
  a[11] = x6i;
  a[12] = x2r;
  a[13] = x2i;
  a[14] = x4r;
  a[15] = x4i;
}

// Sources 0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15:
// swaps 1 <-> 8, 2 <-> 4, 3 <-> 12, 5 <-> 10, 7 <-> 14, 11 <-> 13.
void bitrev_swap16(double* a) {
  swap2<false, false>(a, 2, 16);
  swap2<false, false>(a, 4, 8);
  swap2<false, false>(a, 6, 24);
  swap2<false, false>(a, 10, 20);
  swap2<false, false>(a, 14, 28);
  swap2<false, false>(a, 22, 26);
}

// Sources 0, 15, 7, 11, 3, 13, 5, 9, 1, 14, 6, 10, 2, 12, 4, 8: all values read first.
void bitrev_swap16_negidx(double* a) {
  double x1r = a[2], x1i = a[3], x2r = a[4], x2i = a[5], x3r = a[6], x3i = a[7];
  double x4r = a[8], x4i = a[9], x5r = a[10], x5i = a[11], x6r = a[12], x6i = a[13];
  double x7r = a[14], x7i = a[15], x8r = a[16], x8i = a[17], x9r = a[18], x9i = a[19];
  double x10r = a[20], x10i = a[21], x11r = a[22], x11i = a[23], x12r = a[24], x12i = a[25];
  double x13r = a[26], x13i = a[27], x14r = a[28], x14i = a[29], x15r = a[30], x15i = a[31];
  a[2] = x15r;
  a[3] = x15i;
  a[4] = x7r;
  a[5] = x7i;
  a[6] = x11r;
  a[7] = x11i;
  a[8] = x3r;
  a[9] = x3i;
  a[10] = x13r;
  a[11] = x13i;
  a[12] = x5r;
  a[13] = x5i;
  a[14] = x9r;
  a[15] = x9i;
  a[16] = x1r;
  a[17] = x1i;
  a[18] = x14r;
  a[19] = x14i;
  a[20] = x6r;
  a[21] = x6i;
  a[22] = x10r;
  a[23] = x10i;
  a[24] = x2r;
  a[25] = x2i;
  a[26] = x12r;
  a[27] = x12i;
  a[28] = x4r;
  a[29] = x4i;
  a[30] = x8r;
  a[31] = x8i;
}
