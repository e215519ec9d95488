// SPDX-License-Identifier: MIT
// The first exact levels in machine integers: the leaves, merged level by
// level inside groups of 2^levels nodes in 64-bit words, divided by each
// level's small divisor, and written as limbs once, at the last level.
//
// A merge of a left node (T_L, B_L) and a right node (T_R, B_R) gives
//   T = R T_L B_R + T_R B_L,  B = B_L B_R / divisor,
// the records exact_level_merge and then divide_pairs_small write, computed
// from the values instead of through the products' column passes.  A value is
// held in base W = 10^9, one digit to a 64-bit word, least significant first:
// a digit product is below 10^18, so a column of up to 18 of them and the
// carry into it stay below 2^64, and every split of a column into its digit
// and its carry is a division by the constant W (a multiply-high).  Base W
// joins base 100000 every 45 decimal digits (five words, nine limbs), so the
// limbs come out of each group of five words by divisions by constant powers
// of ten, with no division of the whole value.
#include <cassert>
#include <cstring>

#include "bignum/fatal.h"
#include "series/series_internal.h"

static constexpr uint64_t W = 1000000000;  // the word base, 10^9
// Words of a value and of a product's places: the factors of a product below
// 10^EXACT_LEVELS_SMALL_DIGITS have at most that many digits together, so at
// most EXACT_LEVELS_SMALL_DIGITS / 9 + 2 words.
static constexpr int NATIVE_WORDS = EXACT_LEVELS_SMALL_DIGITS / 9 + 2;
static_assert(9 * EXACT_LEVELS_SMALL_LIMBS <= 5 * NATIVE_WORDS);
// A column sums at most this many digit products: 18 (W - 1)^2 + the carry
// (below 19 W) stays below 2^64.
static constexpr int COLUMN_TERMS = 18;
static_assert((unsigned __int128)COLUMN_TERMS * (W - 1) * (W - 1) + 19 * W < ((unsigned __int128)1 << 64));

// The words of the ExactNum at rec: n := its word count (at least 1, the top
// word non-zero unless the value is 0).
static void native_from_record(const ExactNum* rec, uint64_t* v, int* n) {
  assert(rec[0] >= 1 && rec[0] <= EXACT_LEVELS_SMALL_LIMBS);
  if (rec[0] <= 3) {
    // Below 10^15: one 64-bit value, two words.
    uint64_t u = 0;
    for (int i = 1; i <= rec[0]; i++) u = u * EXACT_BASE + (uint64_t)rec[i];
    v[0] = u % W;
    v[1] = u / W;
    *n = v[1] != 0 ? 2 : 1;
    return;
  }
  // Horner from the leading limb: v := v 100000 + limb.
  int len = 1;
  v[0] = 0;
  for (int i = 1; i <= rec[0]; i++) {
    uint64_t carry = (uint64_t)rec[i];
    for (int j = 0; j < len; j++) {
      const uint64_t s = v[j] * EXACT_BASE + carry;
      v[j] = s % W;
      carry = s / W;
    }
    if (carry != 0) v[len++] = carry;
  }
  *n = len;
}

// o[0 .. *no - 1] := a b, the top word non-zero; o apart from a and b.
static void native_mul(const uint64_t* a, int la, const uint64_t* b, int lb, uint64_t* o, int* no) {
  assert(la >= 1 && lb >= 1 && la + lb <= NATIVE_WORDS && (la < lb ? la : lb) <= COLUMN_TERMS);
  uint64_t carry = 0;
  for (int k = 0; k < la + lb - 1; k++) {
    const int i0 = k - lb + 1 > 0 ? k - lb + 1 : 0, i1 = k < la - 1 ? k : la - 1;
    uint64_t s = carry;
    for (int i = i0; i <= i1; i++) s += a[i] * b[k - i];
    o[k] = s % W;
    carry = s / W;
  }
  // The product is below W^(la + lb): the last carry is its top word.
  o[la + lb - 1] = carry;
  int n = la + lb;
  while (n > 1 && o[n - 1] == 0) n--;
  *no = n;
}

// t := t + u (t's room NATIVE_WORDS words).
static void native_add(uint64_t* t, int* nt, const uint64_t* u, int nu) {
  int n = *nt;
  while (n < nu) t[n++] = 0;
  uint64_t carry = 0;
  for (int j = 0; j < n; j++) {
    const uint64_t s = t[j] + (j < nu ? u[j] : 0) + carry;
    carry = s >= W;
    t[j] = carry ? s - W : s;
  }
  if (carry != 0) {
    assert(n < NATIVE_WORDS);
    t[n++] = 1;
  }
  *nt = n;
}

// An exact division by a divisor D below 2^32 (> 1): each step divides v =
// r W + word < D W by D as (v M) >> K with M = floor(2^K / D) + 1 and K = 63 +
// floor(log2 D), exact since v e < D^2 W < 2^K for M D = 2^K + e, 0 < e <= D
// (the bound of divide_pairs_small, D W < 2^63).
static int native_div_shift(uint64_t D) {
  int K = 63;
  while (((uint64_t)1 << (K - 62)) <= D) K++;
  return K;
}

// v := v / D, the division exact (a remainder asserted away).
static void native_div_exact(uint64_t* v, int* n, uint64_t D, uint64_t M, int K) {
  assert(D >= 2 && K >= 64);
  uint64_t r = 0;
  for (int j = *n - 1; j >= 0; j--) {
    const uint64_t s = r * W + v[j];
    // K >= 64 for D >= 2: the high word of the product, shifted.
    const uint64_t q = (uint64_t)(((unsigned __int128)s * M) >> 64) >> (K - 64);
    r = s - q * D;
    v[j] = q;
  }
  assert(r == 0);
  (void)r;
  while (*n > 1 && v[*n - 1] == 0) --*n;
}

// The nine limbs of five words w[0 .. 4] (45 digits), least significant first.
static inline void native_limbs9(const uint64_t* w, ExactNum* l) {
  const uint32_t w0 = (uint32_t)w[0], w1 = (uint32_t)w[1], w2 = (uint32_t)w[2], w3 = (uint32_t)w[3],
                 w4 = (uint32_t)w[4];
  l[0] = (ExactNum)(w0 % 100000);
  l[1] = (ExactNum)(w0 / 100000 + w1 % 10 * 10000);
  l[2] = (ExactNum)(w1 / 10 % 100000);
  l[3] = (ExactNum)(w1 / 1000000 + w2 % 100 * 1000);
  l[4] = (ExactNum)(w2 / 100 % 100000);
  l[5] = (ExactNum)(w2 / 10000000 + w3 % 1000 * 100);
  l[6] = (ExactNum)(w3 / 1000 % 100000);
  l[7] = (ExactNum)(w3 / 100000000 + w4 % 10000 * 10);
  l[8] = (ExactNum)(w4 / 10000);
}

// The size in words of v's record: its limb count + 1.
[[maybe_unused]] static int native_record_words(const uint64_t* v, int n) {
  // Digits: 9 (n - 1) + the top word's.
  uint64_t top = v[n - 1];
  int digits = 9 * (n - 1);
  while (top != 0) {
    digits++;
    top /= 10;
  }
  assert(digits >= 1);
  return (digits + 4) / 5 + 1;
}

// Writes v (non-zero) as an ExactNum at p, the leading limb non-zero; returns
// the position after the record.  The last group of five words is taken from
// a copy padded with zeros word by word (v itself is not written: its words
// were just stored, and a wider store over them would make the loads wait).
static ExactNum* native_write(ExactNum* p, const uint64_t* v, int n) {
  while (n > 1 && v[n - 1] == 0) n--;
  const int full = n / 5, rest = n - 5 * full;
  ExactNum limbs[9 * (NATIVE_WORDS + 4) / 5];
  for (int g = 0; g < full; g++) native_limbs9(v + 5 * g, limbs + 9 * g);
  int count = 9 * full;
  if (rest != 0) {
    uint64_t last[5];
    for (int j = 0; j < 5; j++) last[j] = j < rest ? v[5 * full + j] : 0;
    native_limbs9(last, limbs + count);
    count += 9;
  }
  int top = count - 1;
  while (top > 0 && limbs[top] == 0) top--;
  assert(limbs[top] != 0);
  p[0] = top + 1;
  for (int i = 0; i <= top; i++) p[1 + i] = limbs[top - i];
  return p + top + 2;
}

// One node's two values in words.
struct NativeNode {
  uint64_t t[NATIVE_WORDS], b[NATIVE_WORDS];
  int nt, nb;
};

// The levels' constants: R in words, the divisor and its step constants.
struct NativeLevel {
  uint64_t r[NATIVE_WORDS];
  int nr;
  uint64_t D, M;
  int K;
};

// *node := the merge of the 2^level nodes read from *in on (level 0: the
// record pair itself), *in moved past them.
static void native_subtree(const ExactNum** in, const NativeLevel* lv, int level, NativeNode* node) {
  if (level == 0) {
    native_from_record(*in, node->t, &node->nt);
    *in = exact_next(*in);
    native_from_record(*in, node->b, &node->nb);
    *in = exact_next(*in);
    return;
  }
  NativeNode left, right;
  native_subtree(in, lv, level - 1, &left);
  native_subtree(in, lv, level - 1, &right);
  const NativeLevel& L = lv[level - 1];
  uint64_t rb[NATIVE_WORDS], v[NATIVE_WORDS];
  int nrb, nv;
  native_mul(L.r, L.nr, right.b, right.nb, rb, &nrb);
  native_mul(rb, nrb, left.t, left.nt, node->t, &node->nt);
  native_mul(right.t, right.nt, left.b, left.nb, v, &nv);
  native_add(node->t, &node->nt, v, nv);
  native_mul(left.b, left.nb, right.b, right.nb, node->b, &node->nb);
  if (L.D > 1) native_div_exact(node->b, &node->nb, L.D, L.M, L.K);
}

ExactNum* exact_levels_merge_small(ExactNum* out, const ExactNum* const* R, const int* divisor, int levels,
                                   const ExactNum* in, int count) {
  assert(levels >= 1 && levels <= EXACT_LEVELS_SMALL_MAX && count % (1 << levels) == 0);
  NativeLevel lv[EXACT_LEVELS_SMALL_MAX];
  for (int l = 0; l < levels; l++) {
    native_from_record(R[l], lv[l].r, &lv[l].nr);
    assert(divisor[l] >= 1);
    lv[l].D = (uint64_t)divisor[l];
    lv[l].K = native_div_shift(lv[l].D);
    lv[l].M = (uint64_t)(((unsigned __int128)1 << lv[l].K) / lv[l].D) + 1;
  }
  ExactNum* p = out;
  for (int g = 0; g < count >> levels; g++) {
    NativeNode node;
    native_subtree(&in, lv, levels, &node);
    // The node is written only where the group's input was all read: up to the
    // next group's first record.
    assert(p + native_record_words(node.t, node.nt) + native_record_words(node.b, node.nb) <= in);
    p = native_write(p, node.t, node.nt);
    p = native_write(p, node.b, node.nb);
  }
  return p;
}
