// SPDX-License-Identifier: MIT
// Stage conversion: ExactNum (base 100000) records rewritten as TruncNum
// (base 10000) records holding the same integers.
//
// The decimal digit string of each integer is cut into groups of four from
// its least significant end.  With D digits, the first output limb takes the
// D mod 4 leading digits (four when D mod 4 = 0); every later limb takes four.
// Digits are drawn five at a time from the input limbs into a pending value g
// of at most eight digits (nine once, right after the first limb), so 32-bit
// integers suffice; the first one or two input limbs (up to ten digits) are
// seeded in a double, exact at that size.
#include <cassert>

#include "series/series_internal.h"

void exact_to_trunc(TruncNum* out, const ExactNum* in, int count) {
  for (int rec = 0; rec < count; rec++) {
    const int32_t n = in[0];
    const int32_t a = in[1];
    assert(n >= 1 && a > 0 && a < EXACT_BASE);
    int32_t D, k;
    if (a < 10) {
      D = 5 * n - 4, k = 1;
    } else if (a < 100) {
      D = 5 * n - 3, k = 2;
    } else if (a < 1000) {
      D = 5 * n - 2, k = 3;
    } else if (a < 10000) {
      D = 5 * n - 1, k = 4;
    } else {
      D = 5 * n, k = 5;
    }
    const int32_t L = (int32_t)(D * 0.25 + 0.76);  // ceil(D / 4)
    double b;
    int32_t r;
    if (n == 1) {
      b = a;
      r = 1;
    } else {
      b = a * (double)EXACT_BASE + in[2];
      k += 5;
      r = n - 1;
    }
    const ExactNum* next = in + 3;  // input limbs 3 .. n, in order
    const ExactNum* end = in + n + 1;
    // Everything this record needs from its length word and first two limbs is
    // read; out may now overwrite them (out never overtakes in).
    trunc_len_set(out, L);
    TruncNum* o = out + 2;

    const int32_t m = D % 4;
    const int32_t div = ipow(10, m == 0 ? k - 4 : k - m);
    const double lead = (double)(int64_t)(b / div);
    b -= lead * div;
    k -= m == 0 ? 4 : m;
    *o++ = (TruncNum)lead;
    int32_t g = (int32_t)b;
    if (k == 9) {
      int32_t limb = g / EXACT_BASE;
      g -= limb * EXACT_BASE;
      k = 5;
      *o++ = (TruncNum)limb;
    }
    // k <= 8 here and after every append below.
    for (; r > 0; r--) {
      if (k == 8) {
        *o++ = (TruncNum)(g / TRUNC_BASE);
        *o++ = (TruncNum)(g % TRUNC_BASE);
        g = 0;
        k = 0;
      } else if (k >= 4) {
        const int32_t p = ipow(10, k - 4);
        const int32_t limb = g / p;
        g -= limb * p;
        k -= 4;
        *o++ = (TruncNum)limb;
      }
      if (next < end) {
        g = g * EXACT_BASE + *next++;
        k += 5;
      }
    }
    assert(k == 0 && o == out + 2 + L);
    out = o;
    in = end;
  }
}
