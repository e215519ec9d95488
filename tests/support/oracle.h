// SPDX-License-Identifier: MIT
// Test references shared by the multi-precision and series tests: conversions
// between decimal limbs, records and GMP integers, operand generators, records
// with a guard word after their room, and comparisons that name the first
// differing limb.
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bignum/bignum.h"

// A GMP integer that clears itself.
struct Mpz {
  mpz_t z;
  Mpz() { mpz_init(z); }
  ~Mpz() { mpz_clear(z); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  operator mpz_ptr() { return z; }
  operator mpz_srcptr() const { return z; }
};

// z := limbs[0 .. n) read in base 10^digits (5 for ExactNum, 4 for TruncNum), most significant first.
void mpz_from_limbs32(mpz_t z, const int32_t* limbs, int n);
void mpz_from_limbs16(mpz_t z, const int16_t* limbs, int n);
// Base-100000 / base-10000 limbs of z > 0, most significant first, no leading zero.
std::vector<int32_t> limbs32_of(mpz_srcptr z);
std::vector<int16_t> limbs16_of(mpz_srcptr z);

// Operand shapes: random limbs; all largest limbs; a leading 1 then zeros;
// random with long runs of zeros; random with a small leading limb.
enum class Shape { Random, Nines, One, ZeroRuns, SmallLead };
const char* shape_name(Shape s);
// n limbs of the given shape in base `base`, limb 0 non-zero.
std::vector<int32_t> make_limbs(std::mt19937_64& rng, int n, int base, Shape s);

constexpr int32_t kPattern32 = 0x5a5a5a5a;
constexpr int16_t kPattern16 = 0x5a5b;

// An ExactNum record (length word and limbs) in a buffer of 1 + room + 1 words
// pre-filled with kPattern32; the last word, right after the room, is the guard.
std::vector<int32_t> exact_record(const std::vector<int32_t>& limbs, int room);
// A TruncNum with length word len and the given limbs inside room + 2 units,
// then one guard unit; everything else kPattern16.
std::vector<int16_t> trunc_record(const std::vector<int32_t>& limbs, int32_t len, int room);

// got[0 .. n) == want[0 .. n), reporting the first mismatch.
testing::AssertionResult limbs_equal(const int32_t* got, const int32_t* want, int n);
testing::AssertionResult limbs_equal(const int16_t* got, const int16_t* want, int n);

// The FFT scratch of one evaluation with every double set to a quiet NaN with
// a payload, so that a value read before it is written spoils the product and
// the bytes an operation wrote can be told from those it left alone.
constexpr uint64_t kScratchPattern = 0x7ff8a5a5a5a5a5a5ull;
std::vector<double>& dirty_scratch();
// Bytes [from_byte, to_byte) of the scratch still hold the pattern.
bool scratch_untouched(const std::vector<double>& s, size_t from_byte, size_t to_byte);

// ---- Whole records (limb 1 at record word 1 / unit 2) ----

// z := the integer of the ExactNum record at p.
void mpz_from_exact(mpz_t z, const ExactNum* p);
// z := the integer formed by the stored limbs 1 .. s of the TruncNum at p.
void mpz_from_trunc_limbs(mpz_t z, const TruncNum* p, int s);
// Digits of z > 0 in base 10000 or 100000, most significant first.
std::vector<int32_t> mpz_digits(mpz_srcptr z, unsigned base);
// Writes z > 0 as an ExactNum at p; returns the address after the record.
ExactNum* exact_from_mpz(ExactNum* p, mpz_srcptr z);
// Writes z > 0 as an integer TruncNum (full length, no cap) at p; returns the address after it.
TruncNum* trunc_from_mpz(TruncNum* p, mpz_srcptr z);
// The limbs of a record (a TruncNum's stored ones, at most cap).
std::vector<int32_t> exact_limbs(const ExactNum* p);
std::vector<int32_t> trunc_limbs(const TruncNum* p, int cap);
// A random integer of n base-100000 limbs with a non-zero leading limb.  Kinds:
// 0 uniform, 1 all 99999, 2 a single 1 followed by zeros, 3 long zero runs.
void mpz_random_exact(mpz_t z, int n, int kind, std::mt19937& rng);
