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
// The number area (NUMBER_AREA_BYTES), byte offsets:
//
//   0            R: power record, squared in place before every level
//   after R      output list of the level being merged, written upward
//     ...        free; R and the output grow into it
//   0x600000 - s input list of a truncated level (s bytes), moved to end here
//   0x800000 - s input list of an exact level, moved to end here (also R and
//                the list together, just before the conversion)
//   0x800000     20 bytes of tail, never part of a list
//
//   Final division:
//   0            R, squared once more; then 1/D over it (TRUNC_CAP limbs)
//   524290       final node T, then D = R B F over B, then the quotient after D
//                (524290 = 4 + 2 TRUNC_CAP: room for R at full length)
//
// A level moves its input away, then squares R, then merges into the space
// after R: R may grow over where the list was, never over where it is.
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bignum/fatal.h"
#include "series/series.h"

static constexpr int EXACT_LIST_END = 0x800000;
static constexpr int TRUNC_LIST_END = 0x600000;
static constexpr int FINAL_NODE_AT = 524290;

// The record after the TruncNum at rec (its stored size, min(L, cap) + 2 units).
static TruncNum* trunc_after(TruncNum* rec) {
  const int32_t L = trunc_len_get(rec);
  return rec + (L < TRUNC_CAP ? L : TRUNC_CAP) + 2;
}

// R := R^2 in place in the truncated stage.
static void trunc_power_square(TruncNum* R, bool pow10, double* scratch) {
  if (pow10)
    trunc_pow10_double(R, TRUNC_CAP);
  else
    trunc_square(R, TRUNC_CAP, scratch);
}

void arctan_series(int x, int m, Fixed8* out) {
  char* area = (char*)malloc(NUMBER_AREA_BYTES);
  double* scratch = (double*)malloc((size_t)FFT_SCRATCH_DOUBLES * sizeof(double));
  if (area == nullptr || scratch == nullptr) fatal_exit("Memory Allocation Failure!\n");

  // ---- Term counts ----
  int tc;
  if (x == 10) {
    tc = 0x80000;
  } else {
    tc = (int)(1048576.0 / (2.0 * log10((double)x)) + 1.0);
    if (tc % 32 != 0) tc = (tc / 32 + 1) * 32;
  }
  int k = tc / 2 + tc % 2;
  const bool pow10 = x == 10;

  // ---- Exact stage ----
  ExactNum* const R = (ExactNum*)area;
  gen_leaf_terms(R, x, k);
  static const int divisors[4] = {3, 35, 143, 7429};
  for (int level = 1; level <= 4 || k > 4; level++) {
    int32_t size = exact_list_size(R + R[0] + 1, 2 * k, TRUNC_CAP);
    ExactNum* in = (ExactNum*)(area + EXACT_LIST_END) - size;
    memmove(in, R + R[0] + 1, (size_t)size * sizeof(ExactNum));
    if (pow10)
      exact_pow10_double(R);
    else
      exact_square(R, R, R[0], 2 * R[0], scratch);
    ExactNum* list = R + R[0] + 1;
    if (pow10)
      exact_level_merge_pow10(list, R, in, k, scratch);
    else
      exact_level_merge(list, R, in, k, scratch);
    if (level <= 4) {
      divide_pairs_small(list, list, k, divisors[level - 1]);
      if (level == 4) divide_pairs_small(list, list, k, 899);
    }
    k = k / 2 + k % 2;
  }
  assert(k <= 4);

  // ---- Conversion: R and the nodes, moved together, become TruncNums at 0 ----
  {
    int32_t size = R[0] + 1 + exact_list_size(R + R[0] + 1, 2 * k, TRUNC_CAP);
    ExactNum* in = (ExactNum*)(area + EXACT_LIST_END) - size;
    memmove(in, R, (size_t)size * sizeof(ExactNum));
    exact_to_trunc((TruncNum*)area, in, 2 * k + 1);
  }

  // ---- Truncated stage ----
  TruncNum* const Rt = (TruncNum*)area;
  while (k > 1) {
    int32_t size = trunc_list_size(trunc_after(Rt), 2 * k, TRUNC_CAP);
    TruncNum* in = (TruncNum*)(area + TRUNC_LIST_END) - size;
    memmove(in, trunc_after(Rt), (size_t)size * sizeof(TruncNum));
    trunc_power_square(Rt, pow10, scratch);
    if (pow10)
      trunc_level_merge_pow10(trunc_after(Rt), Rt, in, k, TRUNC_CAP, scratch);
    else
      trunc_level_merge(trunc_after(Rt), Rt, in, k, TRUNC_CAP, scratch);
    k = k / 2 + k % 2;
  }
  assert(k == 1);

  // ---- Final quotient T / (R B F) ----
  TruncNum* const T = (TruncNum*)(area + FINAL_NODE_AT);
  {
    int32_t size = trunc_list_size(trunc_after(Rt), 2, TRUNC_CAP);
    memmove(T, trunc_after(Rt), (size_t)size * sizeof(TruncNum));
  }
  trunc_power_square(Rt, pow10, scratch);
  TruncNum* const D = trunc_after(T);
  trunc_mul(Rt, D, D, trunc_len_get(Rt), trunc_len_get(D), trunc_len_get(Rt) + trunc_len_get(D), scratch,
            TRUNC_CAP);
  trunc_mul_small_grow(D, 19437, TRUNC_CAP);  // 3 11 19 31
  trunc_mul_small_grow(D, 1495, TRUNC_CAP);   // 5 13 23
  trunc_mul_small_grow(D, 3451, TRUNC_CAP);   // 7 17 29
  TruncNum* const after_d = trunc_after(D);
  trunc_reciprocal(D, Rt, after_d, TRUNC_CAP, scratch);
  trunc_mul_fft(T, Rt, after_d, TRUNC_CAP, TRUNC_CAP, TRUNC_CAP, scratch);

  // ---- Normalisation: u[i] = (i+1)-th group of four digits after the point ----
  int16_t* const u = after_d;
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

  // ---- Scaling by x m (the integer part falls off the top) and packing ----
  const int t = x * m;
  if (t > 10000) {
    trunc_mul_small(u, m, TRUNC_CAP);
    trunc_mul_small(u, x, TRUNC_CAP);
  } else {
    trunc_mul_small(u, t, TRUNC_CAP);
  }
  for (int i = 0; i <= FIXED8_WORDS - 1; i++) out[i + 1] = u[2 * i] * 10000 + u[2 * i + 1];

  free(scratch);
  free(area);
}
