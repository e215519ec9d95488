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
// seeded in a double, exact at that size.  After the first limbs the pending
// count runs through 0, 1, 2, 3 with every input limb, so each step divides by
// a constant power of ten.
#include <cassert>
#include <cstdint>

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
    if (n == 1) {
      b = a;
    } else {
      b = a * (double)EXACT_BASE + in[2];
      k += 5;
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
    // k <= 8 here: the pending digits' whole groups of four.
    if (k == 8) {
      *o++ = (TruncNum)(g / TRUNC_BASE);
      g %= TRUNC_BASE;
      k = 4;
    }
    switch (k) {
      case 7: *o++ = (TruncNum)(g / 1000); g %= 1000; k = 3; break;
      case 6: *o++ = (TruncNum)(g / 100); g %= 100; k = 2; break;
      case 5: *o++ = (TruncNum)(g / 10); g %= 10; k = 1; break;
      case 4: *o++ = (TruncNum)g; g = 0; k = 0; break;
      default: break;
    }
    // k < 4 pending digits: each input limb brings five, and one group (two
    // from 3 + 5) leaves, so k runs 0, 1, 2, 3, 0, ... with constant divisors:
    // one limb at a time up to k = 0, then four limbs (twenty digits, five
    // groups) at a time, then the last limbs one at a time.
    while (k != 0 && next < end) {
      const int32_t x = *next++;
      g = g * EXACT_BASE + x;
      switch (k) {
        case 1: *o++ = (TruncNum)(g / 100); g %= 100; k = 2; break;
        case 2: *o++ = (TruncNum)(g / 1000); g %= 1000; k = 3; break;
        default:
          *o++ = (TruncNum)(g / TRUNC_BASE);
          *o++ = (TruncNum)(g % TRUNC_BASE);
          g = 0;
          k = 0;
          break;
      }
    }
    // Each group from the two limbs its digits lie in, so the five are
    // independent of one another (unsigned: the limbs are not negative).
    for (; end - next >= 4; next += 4) {
      const uint32_t x0 = (uint32_t)next[0], x1 = (uint32_t)next[1], x2 = (uint32_t)next[2],
                     x3 = (uint32_t)next[3];
      o[0] = (TruncNum)(x0 / 10);
      o[1] = (TruncNum)(x0 % 10 * 1000 + x1 / 100);
      o[2] = (TruncNum)(x1 % 100 * 100 + x2 / 1000);
      o[3] = (TruncNum)(x2 % 1000 * 10 + x3 / 10000);
      o[4] = (TruncNum)(x3 % 10000);
      o += 5;
    }
    for (; next < end; next++) {
      const int32_t x = *next;
      switch (k) {
        case 0: *o++ = (TruncNum)(x / 10); g = x % 10; k = 1; break;
        case 1: g = g * EXACT_BASE + x; *o++ = (TruncNum)(g / 100); g %= 100; k = 2; break;
        case 2: g = g * EXACT_BASE + x; *o++ = (TruncNum)(g / 1000); g %= 1000; k = 3; break;
        default:
          g = g * EXACT_BASE + x;  // eight digits
          *o++ = (TruncNum)(g / TRUNC_BASE);
          *o++ = (TruncNum)(g % TRUNC_BASE);
          g = 0;
          k = 0;
          break;
      }
    }
    assert(k == 0 && o == out + 2 + L);
    out = o;
    in = end;
  }
}
