// SPDX-License-Identifier: MIT
// The series driver: m atan(1/x) by binary splitting over pair terms.
//
// atan(1/x) = x^-3 sum_j (a_j / b_j) X^-j,  X = x^4, over d pair terms.  The
// leaves (a_j, b_j) are merged level by level; after level K one node (T, B)
// is left, R = X^(2^K) after one more squaring, and
//   T / (R B F) = atan(1/x) / x,   F = 3 5 7 11 13 17 19 23 29 31 = 100280245065,
// F undoing the small divisors taken out of the denominators after levels 1-4.
// Levels run on exact ExactNums while more than four nodes remain, then on
// TruncNums capped at TRUNC_CAP limbs.  The quotient times x m, packed two
// base-10000 groups to a word, is frac(m atan(1/x)).
//
// The number area (NUMBER_AREA_BYTES), byte offsets, and the phase that uses
// each band:
//
//   0            R: power record, squared in place before every level
//   after R      output list of the level being merged, written upward
//     ...        free; R and the output grow into it
//   0x600000 - s truncated stage: input list of a level (s bytes), moved to end here
//   0x600000     truncated stage: two records of parking room for the merges
//   0x800000 - s exact stage: input list of a level, moved to end here
//   0x800000     20 bytes of tail, never part of a list
//
//   Final quotient:
//   0            R, squared once more
//   524290       final node T, then D = R B F over B, then the quotient after D
//                (TRUNC_CAP limbs), then the quotient's work area
//
// A level moves its input away, then squares R, then merges into the space
// after R: R may grow over where the list was, never over where it is.
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "bignum/fatal.h"
#include "series/series_internal.h"

// ---- Sizes, each with its reason ----

// Exact input lists end here: the whole area but its 20-byte tail.
static constexpr int EXACT_LIST_END = 0x800000;
// Truncated input lists end here.  The largest one, 8 records of TRUNC_CAP
// limbs, then starts at or after 0x600000 - 0x400010, past the three records
// written before the first pair is read: R, the merged numerator and its
// temporary, each at most at full length.
static constexpr int TRUNC_LIST_END = 0x600000;
// The final node: after a TruncNum of TRUNC_CAP limbs (4 + 2 TRUNC_CAP bytes),
// so that R may grow to full length in the last squaring.
static constexpr int FINAL_NODE_AT = 524290;
static constexpr int TRUNC_FULL_BYTES = (TRUNC_CAP + 2) * (int)sizeof(TruncNum);
static_assert(FINAL_NODE_AT == 4 + 2 * TRUNC_CAP && FINAL_NODE_AT == TRUNC_FULL_BYTES);
static_assert(TRUNC_LIST_END - 8 * TRUNC_FULL_BYTES >= 3 * TRUNC_FULL_BYTES);
// The truncated merges' parking room (two records of TRUNC_CAP limbs) lies after
// the truncated lists, in the part of the area only the exact stage uses.
static_assert(TRUNC_LIST_END + 2 * TRUNC_FULL_BYTES <= NUMBER_AREA_BYTES);
static_assert(EXACT_LIST_END <= NUMBER_AREA_BYTES);
// The work areas' alignment: the size of a huge page on x86-64.
static constexpr size_t HUGE_PAGE_BYTES = (size_t)2 << 20;

// Levels 1 to NATIVE_LEVELS run in machine integers (exact_levels_merge_small).
// Their records are bounded by digit counts: a leaf is below 10^15 (else
// gen_leaf_terms stops), R = x^(2^(l+1)) at level l below 10^(3 2^(l+1)) for x
// below 1000 (the largest admitted is 515), a product has at most the digits
// of its factors together and a sum one more than its larger term, and a
// division by a divisor > 1 takes none away in this bound.
static constexpr int NATIVE_LEVELS = 3;
static constexpr int LEAF_DIGITS = 15, X_DIGITS = 3;
static constexpr bool native_levels_fit() {
  int t = LEAF_DIGITS, b = LEAF_DIGITS;
  for (int l = 1; l <= NATIVE_LEVELS; l++) {
    const int r = X_DIGITS << (l + 1);
    if ((r + 4) / 5 > EXACT_LEVELS_SMALL_LIMBS) return false;
    t = r + t + b + 1;
    b = 2 * b;
    if (t > EXACT_LEVELS_SMALL_DIGITS || b > EXACT_LEVELS_SMALL_DIGITS) return false;
  }
  return true;
}
static_assert(NATIVE_LEVELS <= EXACT_LEVELS_SMALL_MAX && native_levels_fit());

// Single-term counts are a multiple of 32, so the pair-term count d is a
// multiple of 16: levels 1-4 never have a short node and their divisions are exact.
static constexpr int TERM_MULTIPLE = 32;
// For x = 10, 2^19 terms (the rule below would give 2^19 + 1 = 524289, rounded
// up to 524320): d = 2^18 halves evenly down to one node, so the power-of-ten
// merges only see even counts.
static constexpr int TERMS_X10 = 0x80000;
// The small divisors after levels 1-4.  Level 4 divides by 17 19 23 29 31 in
// two passes, 7429 and then 899: their product 6678671 exceeds a limb.
static constexpr int LEVEL_DIVISORS[4] = {3, 35, 143, 7429};
static constexpr int LEVEL4_SECOND_DIVISOR = 899;
// F is put back into the final denominator in one pass by the whole product,
// 3 5 7 11 13 17 19 23 29 31 = 100280245065 < 10000^3 (trunc_mul_small_grow).
static constexpr int64_t F_PRODUCT = (int64_t)LEVEL_DIVISORS[0] * LEVEL_DIVISORS[1] * LEVEL_DIVISORS[2] *
                                     LEVEL_DIVISORS[3] * LEVEL4_SECOND_DIVISOR;
static_assert(F_PRODUCT == 100280245065 && F_PRODUCT < TRUNC_MUL_GROW_MAX);
// The 131071 result words carry 1048568 digits, 12 more than the 1048556 the
// program writes: the truncated quotient is a few units low in its last limb,
// and measured, only the last computed digit is ever wrong.
static_assert(8 * FIXED8_WORDS == 1048556 + 12);

// The record after the TruncNum at rec (its stored size, min(L, cap) + 2 units).
static TruncNum* trunc_after(TruncNum* rec) { return trunc_next(rec, TRUNC_CAP); }

// Single-term count tc, rounded up to TERM_MULTIPLE.
static int term_count(int x) {
  if (x == 10) return TERMS_X10;
  int tc = (int)(1048576.0 / (2.0 * log10((double)x)) + 1.0);
  if (tc % TERM_MULTIPLE != 0) tc = (tc / TERM_MULTIPLE + 1) * TERM_MULTIPLE;
  return tc;
}

// R := R^2 in place in the exact stage, the square ending before the list at in.
static void exact_power_square(ExactNum* R, bool pow10, const ExactNum* in, double* scratch) {
  // The square (2 n limbs at most) ends before the moved list.
  assert(R + 2 * R[0] + 1 <= in);
  (void)in;
  if (pow10)
    exact_pow10_double(R);
  else
    exact_square(R, R, R[0], 2 * R[0], scratch);
}

// ---- Exact stage: levels while more than four nodes remain (at least four) ----
//
// Before a level: R at 0, the k nodes right after it, ending at end.  The list
// moves to end at EXACT_LIST_END; R is squared in place; the merged ceil(k/2)
// nodes are written right after the new R.  The merges and divisions return
// where their list ends, so no list is walked to measure it.  Returns the node
// count left.
static int exact_stage(char* area, bool pow10, int k, ExactNum* end, double* scratch) {
  ExactNum* const R = (ExactNum*)area;
  for (int level = 1; level <= 4 || k > 4; level++) {
    const ExactNum* const list = exact_next(R);
    const int32_t size = (int32_t)(end - list);
    ExactNum* const in = (ExactNum*)(area + EXACT_LIST_END) - size;
    memmove(in, list, (size_t)size * sizeof(ExactNum));
    if (level == 1) {
      // Levels 1 to NATIVE_LEVELS in machine integers, their divisors in the
      // same pass: R is squared once for each, and each power kept apart.
      ExactNum powers[NATIVE_LEVELS][EXACT_LEVELS_SMALL_LIMBS + 1];
      const ExactNum* Rs[NATIVE_LEVELS];
      for (int l = 0; l < NATIVE_LEVELS; l++) {
        exact_power_square(R, pow10, in, scratch);
        assert(R[0] <= EXACT_LEVELS_SMALL_LIMBS);
        memcpy(powers[l], R, (size_t)(R[0] + 1) * sizeof(ExactNum));
        Rs[l] = powers[l];
      }
      ExactNum* const out = exact_next(R);
      assert(k % (1 << NATIVE_LEVELS) == 0);
      end = exact_levels_merge_small(out, Rs, LEVEL_DIVISORS, NATIVE_LEVELS, in, k);
      level = NATIVE_LEVELS;
      k >>= NATIVE_LEVELS;
      assert(end - out == exact_list_size(out, 2 * k, TRUNC_CAP));
      continue;
    }
    exact_power_square(R, pow10, in, scratch);
    ExactNum* const out = exact_next(R);
    if (pow10) {
      end = exact_level_merge_pow10(out, R, in, k, scratch);
    } else {
      end = exact_level_merge(out, R, in, k, scratch);
    }
    if (level >= 2 && level <= 4) {
      assert(k % 2 == 0);  // every node is divided
      end = divide_pairs_small(out, out, k, LEVEL_DIVISORS[level - 1]);
      if (level == 4) end = divide_pairs_small(out, out, k, LEVEL4_SECOND_DIVISOR);
    }
    k = k / 2 + k % 2;
    assert(end - out == exact_list_size(out, 2 * k, TRUNC_CAP));
  }
  assert(k <= 4);
  return k;
}

// ---- Conversion: R and the k nodes become TruncNums ----
//
// Before: R at 0 and the nodes after it, as ExactNums.  They are rewritten in
// place from 0, R first, then the nodes: no TruncNum record is longer in bytes
// than its ExactNum (four digits to two bytes against five to four, and the
// same length word), so the output never overtakes the input.
static void conversion(char* area, int k) {
  exact_to_trunc((TruncNum*)area, (const ExactNum*)area, 2 * k + 1);
}

// R := R^2 in place in the truncated stage.
static void trunc_power_square(TruncNum* R, bool pow10, double* scratch) {
  if (pow10)
    trunc_pow10_double(R, TRUNC_CAP);
  else
    trunc_square(R, TRUNC_CAP, scratch);
}

// ---- Truncated stage: levels until one node remains ----
//
// The same moves as the exact stage with TruncNums: the list after R moves to
// end at TRUNC_LIST_END, R is squared, the merged nodes follow the new R.
static void trunc_stage(char* area, bool pow10, int k, double* scratch) {
  TruncNum* const R = (TruncNum*)area;
  while (k > 1) {
    const TruncNum* const list = trunc_after(R);
    const int32_t size = trunc_list_size(list, 2 * k, TRUNC_CAP);
    TruncNum* const in = (TruncNum*)(area + TRUNC_LIST_END) - size;
    memmove(in, list, (size_t)size * sizeof(TruncNum));
    assert(R + trunc_stored(2 * trunc_len_get(R), TRUNC_CAP) + 2 <= in);
    trunc_power_square(R, pow10, scratch);
    TruncNum* const park = (TruncNum*)(area + TRUNC_LIST_END);
    if (pow10)
      trunc_level_merge_pow10(trunc_after(R), R, in, k, TRUNC_CAP, scratch, park);
    else
      trunc_level_merge(trunc_after(R), R, in, k, TRUNC_CAP, scratch, park);
    k = k / 2 + k % 2;
  }
  assert(k == 1);
}

// ---- Final quotient T / (R B F) ----
//
// Before: R at 0, the last node (T, B) after it.  The node moves to
// FINAL_NODE_AT, R is squared, D = R B F replaces B (R B a change of length
// for x = 10), and the quotient T / D is written right after D, its work area
// after it; the quotient is returned.
static TruncNum* final_quotient(char* area, bool pow10, double* scratch) {
  TruncNum* const R = (TruncNum*)area;
  TruncNum* const T = (TruncNum*)(area + FINAL_NODE_AT);
  const TruncNum* const node = trunc_after(R);
  memmove(T, node, (size_t)trunc_list_size(node, 2, TRUNC_CAP) * sizeof(TruncNum));
  trunc_power_square(R, pow10, scratch);
  assert(trunc_after(R) <= T);
  TruncNum* const D = trunc_after(T);
  // For x = 10, R = 10000^(L_R - 1) and R B is B with L_R - 1 limbs more: the
  // change of length gives the limbs the product would (B's, then zeros).
  if (pow10)
    trunc_shift(D, trunc_len_get(R), TRUNC_CAP);
  else
    trunc_mul(R, D, D, trunc_len_get(R), trunc_len_get(D), trunc_len_get(R) + trunc_len_get(D), scratch,
              TRUNC_CAP);
  trunc_mul_small_grow(D, F_PRODUCT, TRUNC_CAP);
  // The quotient reads TRUNC_CAP limbs of D and of T.
  assert(trunc_len_get(D) >= TRUNC_CAP && trunc_len_get(T) >= TRUNC_CAP);
  TruncNum* const Q = trunc_after(D);
  static_assert(FINAL_NODE_AT + 3 * TRUNC_FULL_BYTES + trunc_quotient_work(TRUNC_CAP) * (int)sizeof(TruncNum) <=
                EXACT_LIST_END);
  trunc_quotient(T, D, Q, Q + (TRUNC_CAP + 2), TRUNC_CAP, scratch);
  return Q;
}

// ---- Normalise, scale by x m and pack ----
//
// The quotient record Q, read as units u[0], u[1], ..., becomes u[i] = the
// (i+1)-th group of four digits after the point; times x m (the integer part
// falls off the top); two groups to a word of out.
static void normalise_and_pack(int16_t* u, int x, int m, Fixed8* out) {
  switch (trunc_len_get(u)) {
    case 0:
      for (int i = 0; i < TRUNC_CAP; i++) u[i] = u[i + 2];
      break;
    case -1:
      for (int i = 0; i < TRUNC_CAP; i++) u[i] = u[i + 1];
      u[0] = 0;
      break;
    case -2:
      u[0] = 0;
      u[1] = 0;
      break;
    default:
      fatal_exit("error02\n");
  }
  const int t = x * m;
  if (t > TRUNC_BASE) {
    trunc_mul_small(u, m, TRUNC_CAP);
    trunc_mul_small(u, x, TRUNC_CAP);
  } else {
    trunc_mul_small(u, t, TRUNC_CAP);
  }
  for (int i = 0; i <= FIXED8_WORDS - 1; i++) out[i + 1] = u[2 * i] * TRUNC_BASE + u[2 * i + 1];
}

// A work area of the given size starting on a 2 MiB boundary, offered to the
// kernel for transparent huge pages where it has them (Linux, madvise): a run
// then takes about a thousand page faults fewer and the transforms' strided
// passes fewer TLB misses.  Only whole 2 MiB pages inside the area become huge,
// so the resident size stays that of the bytes touched.  Null on failure.
// The aligned forms of operator new and delete are standard C++17, so every
// platform takes the same path; the area goes back with work_area_free.
static void* work_area_alloc(size_t bytes) {
  void* const p = ::operator new(bytes, std::align_val_t{HUGE_PAGE_BYTES}, std::nothrow);
  if (p == nullptr) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(p, bytes, MADV_HUGEPAGE);  // advice only: without huge pages nothing changes
#endif
  return p;
}

// Releases an area from work_area_alloc.
static void work_area_free(void* p) { ::operator delete(p, std::align_val_t{HUGE_PAGE_BYTES}); }

// The evaluations this routine is made for and tested on (against MPFR, on
// every tier).  The sizes of the number area and the stage boundaries hold for
// these; other arguments are refused, not estimated: a smaller x runs more
// terms and longer numbers than the area and TRUNC_CAP allow, and arguments
// near the three were seen to round wrong or to overrun records.
static bool arctan_admitted(int x, int m) {
  return (x == 10 && m == 32) || (x == 239 && m == 4) || (x == 515 && m == 16);
}

void arctan_series(int x, int m, Fixed8* out) {
  if (!arctan_admitted(x, m)) fatal_exit("error07\n");
  char* area = (char*)work_area_alloc(NUMBER_AREA_BYTES);
  double* scratch = (double*)work_area_alloc((size_t)FFT_SCRATCH_DOUBLES * sizeof(double));
  if (area == nullptr || scratch == nullptr) fatal_exit("Memory Allocation Failure!\n");
  const bool pow10 = x == 10;

  const int tc = term_count(x);
  int k = tc / 2 + tc % 2;
  ExactNum* const end = gen_leaf_terms((ExactNum*)area, x, k);
  k = exact_stage(area, pow10, k, end, scratch);
  conversion(area, k);
  trunc_stage(area, pow10, k, scratch);
  TruncNum* const Q = final_quotient(area, pow10, scratch);
  normalise_and_pack(Q, x, m, out);

  work_area_free(scratch);
  work_area_free(area);
}
