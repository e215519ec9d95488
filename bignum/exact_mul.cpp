// SPDX-License-Identifier: MIT
// Exact products of ExactNums: the plan and the dispatch.
//
// The path and the transform length are the product's plan (exact_mul_plan,
// at the end of this file, which every product and merge asks): schoolbook
// columns, one transform of each factor (bignum/exact_mul_fft.cpp), or the
// longer factor in blocks against the shorter one's spectrum
// (bignum/exact_mul_blocked.cpp).  On equal lengths the second argument is
// taken as the longer one.  The products that share a spectrum
// (bignum/exact_mul_kept.cpp) sit above these and call down into them.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/real_conv.h"

void exact_mul(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  const int la = a[0], lb = b[0];
  assert(la >= 1 && lb >= 1);
  assert(same_or_separate(dst, sizeof(ExactNum) * (la + lb + 1), a, sizeof(ExactNum) * (la + 1)) &&
         same_or_separate(dst, sizeof(ExactNum) * (la + lb + 1), b, sizeof(ExactNum) * (lb + 1)));
  const ExactPlan p = exact_mul_plan(la, lb);
  if (p.N == 0) {
    exact_mul_school(a, b, dst, scratch);
    return;
  }
  const ExactNum* lng = b;
  const ExactNum* sht = a;
  if (la > lb) {
    lng = a;
    sht = b;
  }
  if (p.blocks > 1)
    exact_mul_fft_blocked(lng, sht, dst, scratch, p.N);
  else
    exact_mul_fft(lng, sht, dst, scratch);
}

// ---- The plan ----

int exact_block_count(int la, int N) {
  assert(la >= 1 && N >= 4);
  const int m = N / 2 - 1;
  return la <= m ? 1 : (la + m - 1) / m;
}

ExactPlan exact_mul_plan(int la, int lb) {
  assert(la >= 1 && lb >= 1);
  ExactPlan p = {0, 0, 0, la + lb + 1, 0};  // the columns: scratch[0 .. la + lb]
  if (la + lb < SCHOOL_MAX) return p;
  const int s = la < lb ? la : lb, l = la < lb ? lb : la;
  p.N = transform_length(2 * s + 1);
  p.operand = p.N + SPECTRUM_PAD;
  p.blocks = exact_block_count(l, p.N);
  // In blocks b must be the shorter factor to be transformed by itself.
  p.kept_N = p.blocks > 1 && lb == l ? 0 : p.N;
  // Work area, operand area and their pads; blocks then add the accumulator
  // (la + lb + 1 words) and the block sums (s words), 32-bit each.
  p.doubles = 2 * (p.N + SPECTRUM_PAD) + (p.blocks > 1 ? (la + lb + 1 + s + 1) / 2 : 0);
  return p;
}
