// SPDX-License-Identifier: MIT
// Runs of limb additions with carry, for the corrections of the reciprocal and
// the quotient (internal header).  acc holds limbs 0 ... 9999 indexed by
// position, the most significant at the lowest index; c's limb j faces
// position j + off.  The loops go from the last position up, as the carry does.
#pragma once
#include <cstdint>

#include "bignum/bignum.h"

// acc[k] := acc[k] + c[k - off] for k = hi down to lo, with a carry in of 0 or 1;
// returns the carry out of position lo (0 or 1).
static inline int trunc_limbs_add(int16_t* acc, const int16_t* c, int off, int lo, int hi, int carry) {
  for (int k = hi; k >= lo; --k) {
    const int v = acc[k] + c[k - off] + carry;  // 0 ... 19999
    carry = v > TRUNC_MAX_LIMB;
    acc[k] = (int16_t)(v - TRUNC_BASE * carry);
  }
  return carry;
}

// acc[k] := acc[k] - c[k - off] for k = hi down to lo, with a borrow in of 0 or -1;
// returns the borrow out of position lo (0 or -1).
static inline int trunc_limbs_sub(int16_t* acc, const int16_t* c, int off, int lo, int hi, int borrow) {
  for (int k = hi; k >= lo; --k) {
    const int v = acc[k] - c[k - off] + borrow;  // -10000 ... 9999
    borrow = v >> 31;
    acc[k] = (int16_t)(v + (TRUNC_BASE & borrow));
  }
  return borrow;
}

// A carry or borrow (1, 0 or -1) into position k taken on up through positions
// k ... 1 until a limb absorbs it; returns what leaves position 1.
static inline int trunc_limbs_carry(int16_t* acc, int k, int carry) {
  for (; k >= 1 && carry != 0; --k) {
    int v = acc[k] + carry;  // -1 ... 10000
    carry = v < 0 ? -1 : v > TRUNC_MAX_LIMB ? 1 : 0;
    acc[k] = (int16_t)(v - TRUNC_BASE * carry);
  }
  return carry;
}
