// SPDX-License-Identifier: MIT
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
//
// That walk uses half of each cache line per group, which costs nothing while
// the array sits in the first-level cache.  From kTiledMoves doubles on
// (fft/params_portable.h) the same fields are taken one level up: the two top
// and the two low bits make tiles of 4 x 4 values whose rows are whole lines,
// and the walk runs over the tile index in blocks (fft/bitrev_body.h).

#include "fft/bitrev_body.h"
#include "fft/fft_internal.h"

#include <cassert>

static_assert(kTiledMoves >= 1 << 11, "the tile walk starts at 2^11 doubles");

void bitrev_swap(int n, double* a) {
  assert(n >= 64 && (n & (n - 1)) == 0);
  if (n >= kTiledMoves)
    bitrev_tiled<BitrevTiles<C2, false, kTileBlockBits>>(n, a);
  else
    bitrev_general<C2, false>(n, a);
}

void bitrev_swap_conj(int n, double* a) {
  assert(n >= 64 && (n & (n - 1)) == 0);
  if (n >= kTiledMoves)
    bitrev_tiled<BitrevTiles<C2, true, kTileBlockBits>>(n, a);
  else
    bitrev_general<C2, true>(n, a);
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
  swap2<false>(a, 2, 16);
  swap2<false>(a, 4, 8);
  swap2<false>(a, 6, 24);
  swap2<false>(a, 10, 20);
  swap2<false>(a, 14, 28);
  swap2<false>(a, 22, 26);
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
