// SPDX-License-Identifier: MIT
// The block loop of the blocked products, for both number formats (internal
// to bignum/: exact_mul_blocked.cpp, trunc_mul_blocked.cpp).
//
// The longer factor (la limbs) is cut into blocks of N/2 - 1 limbs, tail
// first, against the spectrum of the shorter one (lb limbs).  The block of
// blk limbs that ends at limb rem + blk adds to product places rem + 1 ...
// rem + blk + lb of the accumulator (place k in word k, all n + 1 words
// cleared first): its places blk+1 ... blk+lb add to what the blocks before
// left, rounded in one run into the lb words at sum and copied back; its
// places 1 ... blk are still zero and are simply written.  So the places after
// rem + blk + lb are final, and the carry out of place rem + 1 is zero.
//
//   scratch: work | pad | operand | pad | accumulator (n + 1 words) | sum (lb words)
#pragma once
#include <cassert>
#include <cstring>

#include "bignum/transform.h"

// form(work, rem, blk) leaves in work the back-transformed product of the
// block (limbs rem + 1 ... rem + blk of the longer factor) by the shorter one;
// run_acc and run are the format's round-and-carry runs (transform.h).
template <typename Limb, typename Form, typename RunAcc, typename Run>
static inline void block_loop(int la, int lb, int N, double* work, Limb* acc, Limb* sum, Form form, RunAcc run_acc,
                              Run run) {
  std::memset(acc, 0, sizeof(Limb) * (size_t)(la + lb + 1));
  const double scale = 2.0 / N;
  int rem = la;
  while (rem > 0) {
    const int blk = rem < N / 2 - 1 ? rem : N / 2 - 1;
    rem -= blk;
    form(work, rem, blk);
    const double* w = transform_places(work, N, blk + lb);
    Limb* acc_blk = acc + rem;
    int64_t carry = run_acc(w, scale, 0, acc_blk, sum - (blk + 1), blk + lb, blk + 1);
    std::memcpy(acc_blk + blk + 1, sum, sizeof(Limb) * (size_t)lb);
    carry = run(w, scale, carry, acc_blk, blk, 1);
    assert(carry == 0);
  }
}
