// SPDX-License-Identifier: MIT
// Schoolbook product of ExactNums: the choice of path, the portable double
// columns with their carry pass, and the integer columns of the short paths.
//
// Column i + j collects limb i of a times limb j of b.  Each product is below
// 10^10 and, with la + lb < SCHOOL_MAX = 200, each column below 100 * 10^10 < 2^53, so the
// sums are exact in doubles: the order of the additions does not matter (nor
// whether a product and its sum are fused), and the carry pass needs no
// rounding.
//
// Paths: la + lb <= 8 takes the columns in 64-bit integers and no scratch (the
// call is then mostly overhead); larger products take the columns of the tier
// that runs: exact_mul_school_avx2.cpp's, or on the portable tier the integer
// columns again up to 32 places (below 2^40, in a stack array sized to the
// class, 16 or 32, since clearing it is much of the cost) and the double
// columns here beyond, whose row steps and stretched carry runs win there.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "bignum/round_run.h"
#include "fft/cpu_tier.h"

// Columns of at most (MAX / 2) 99999^2 < 2^40 in 64-bit integers, la + lb <=
// MAX, carried in integers too: the quotient by 100000 is a multiplication and
// a shift, so the chain from place to place is shorter than the double step's.
// The values are the same, since that step is exact on integer columns of this size.
// Each class is a function of its own, called from exact_mul_school: inlined
// there, its frame would be set up on every call, the wide tier's too.
template <int MAX>
[[gnu::noinline]] static void school_integer(const ExactNum* a, const ExactNum* b, ExactNum* dst) {
  const int la = a[0], lb = b[0], n = la + lb;
  assert(la >= 1 && lb >= 1 && n <= MAX);
  uint64_t col[MAX + 1] = {};
  for (int i = 1; i <= la; ++i)
    for (int j = 1; j <= lb; ++j) col[i + j] += (uint64_t)((int64_t)a[i] * b[j]);
  uint64_t carry = 0;
  for (int k = n; k >= 1; --k) {
    const uint64_t v = col[k] + carry;
    carry = v / EXACT_BASE;
    dst[k] = (int32_t)(v - EXACT_BASE * carry);
  }
  exact_school_trim(dst, n);
}

void exact_mul_school(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  const int n = a[0] + b[0];
  if (n <= SCHOOL_SMALL_MAX) return exact_mul_school_small(a, b, dst);
  cpu_tier_run([&]<CpuTier t>() {
    if constexpr (t >= CPU_TIER_AVX2) {
      exact_mul_school_avx2(a, b, dst, scratch);
    } else {
      if (n <= 16) return school_integer<16>(a, b, dst);
      if (n <= SCHOOL_INTEGER_MAX) return school_integer<SCHOOL_INTEGER_MAX>(a, b, dst);
      exact_mul_school_portable(a, b, dst, scratch);
    }
  });
}

void exact_school_trim(ExactNum* dst, int n) {
  if (dst[1] == 0) {
    std::memmove(dst + 1, dst + 2, sizeof(ExactNum) * (n - 1));
    dst[0] = n - 1;
  } else {
    dst[0] = n;
  }
}

// Column 1 receives no product: it becomes the carry out of column 2, and the
// record drops it when it is zero.
void exact_school_carry(const double* col, ExactNum* dst, int n) {
  exact_carry_run_portable(col, 0, dst, n, 1);
  exact_school_trim(dst, n);
}

void exact_mul_school_small(const ExactNum* a, const ExactNum* b, ExactNum* dst) {
  school_integer<SCHOOL_SMALL_MAX>(a, b, dst);
}

// Rows of a four at a time, so that each column is loaded and stored once per
// four products.
void exact_mul_school_portable(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  const int la = a[0], lb = b[0], n = la + lb;
  assert(la >= 1 && lb >= 1 && n < SCHOOL_MAX);
  std::memset(scratch, 0, sizeof(double) * (n + 1));
  int i = 1;
  if (la >= 4) {
    // bv[2 + j] = limb j of b for 1 <= j <= lb, and zero for j = -2 ... 0
    // and lb + 1 ... lb + 3.
    double bv[2 + (SCHOOL_MAX - 1) + 4];
    bv[0] = bv[1] = bv[2] = 0;
    for (int j = 1; j <= lb; ++j) bv[2 + j] = b[j];
    bv[lb + 3] = bv[lb + 4] = bv[lb + 5] = 0;
    const double* bj = bv + 2;
    for (; i + 3 <= la; i += 4) {
      // Column i + m gets a(i+r) * b(m-r) from rows i ... i+3.
      const double a0 = a[i], a1 = a[i + 1], a2 = a[i + 2], a3 = a[i + 3];
      double* col = scratch + i;
      for (int m = 1; m <= lb + 3; ++m) col[m] += a0 * bj[m] + a1 * bj[m - 1] + a2 * bj[m - 2] + a3 * bj[m - 3];
    }
  }
  for (; i <= la; ++i) {
    const double ai = a[i];
    double* col = scratch + i;
    for (int j = 1; j <= lb; ++j) col[j] += ai * b[j];
  }
  exact_school_carry(scratch, dst, n);
}
