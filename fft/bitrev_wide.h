// SPDX-License-Identifier: MIT
// Bit-reversal permutations of the wide tiers: the enumerations of
// fft/bitrev_body.h with two values a register, the field
// enumeration up to kWideMoves doubles (fft/params_avx2.h), the tile walk
// above.  Values are only moved (and conjugated), so the results are
// identical to the portable routines'.  Private to fft/, internal linkage, as
// fft/cfft_wide.h.
#pragma once

#include "fft/bitrev_body.h"
#include "fft/fft_internal.h"
#include "fft/params_avx2.h"

#include <cassert>

static_assert(2 * kWideMoves >= 1 << 11, "the tile walk starts at 2^11 doubles");

namespace {

// bitrev_swap (conj: bitrev_swap_conj) of a tier whose registers are of V,
// with exchanges of registers of two values.  Four values a register would
// make each row of a tile (one 64-byte line) one register, but a product's
// operand area lies 32 bytes off a line (bignum/transform.h), so each load
// and store of four values would straddle two lines; and on aligned arrays
// they gain nothing either.  n >= 64.
template <class V, bool conj>
__attribute__((noinline)) void bitrev_wide(int n, double* a) {
  using W = BitrevQuadReg<V>;
  assert(n >= 64 && (n & (n - 1)) == 0);
  if (n <= kWideMoves)
    bitrev_general<W, conj>(n, a);
  else
    bitrev_tiled<BitrevTiles<W, conj, kWideTileBlockBits>>(n, a);
}

}  // namespace
