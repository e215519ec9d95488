// SPDX-License-Identifier: MIT
#include "tests/support/oracle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns decimal limbs and length-prefixed records into GMP integers and back, and builds the
// operands and pattern-filled buffers that tests compare against. Conversions go through decimal
// text: limbs become a digit string for GMP to parse, and GMP's string is cut into fixed-width
// groups on the way back. The 32-bit and 16-bit entry points pick the digit width, and the record
// helpers add the offset past the length, one word for ExactNum and two units for TruncNum.
// Generators draw from the caller's engine, so a changed draw shifts later operands.
template <typename T>
void mpz_from_limbs(mpz_t z, const T* limbs, int n, int digits) {
  // The two spare bytes hold the terminator and, when n is 0, the single '0' that stands for an
  // empty number.
  std::vector<char> s(static_cast<size_t>(n) * digits + 2);
  size_t p = 0;
  for (int i = 0; i < n; ++i, p += digits) {
    int v = limbs[i];
    // Filling from the right keeps inner zeros: limb 42 at five digits becomes "00042". A limb
    // must lie in 0 .. 10^digits - 1, since higher digits are dropped.
    for (int k = digits - 1; k >= 0; --k, v /= 10) s[p + k] = static_cast<char>('0' + v % 10);
  }
  if (p == 0) s[p++] = '0';
  s[p] = 0;
  if (mpz_set_str(z, s.data(), 10) != 0) std::abort();
}

template <typename T>
std::vector<T> limbs_of(mpz_srcptr z, int digits) {
  char* str = mpz_get_str(nullptr, 10, z);
  const size_t len = std::strlen(str);
  // Seven digits at width 5 need (5 - 2) % 5 = 3 zeros; the outer remainder keeps ten digits from
  // gaining a whole zero limb.
  const size_t pad = (digits - len % digits) % digits;
  std::string s(pad, '0');
  s.append(str, len);
  void (*freefunc)(void*, size_t);
  // GMP allocated the string, so it must go back through GMP's own free function, with the
  // terminator counted in the size.
  mp_get_memory_functions(nullptr, nullptr, &freefunc);
  freefunc(str, len + 1);
  std::vector<T> out(s.size() / digits);
  for (size_t i = 0; i < out.size(); ++i) {
    int v = 0;
    for (int k = 0; k < digits; ++k) v = v * 10 + (s[i * digits + k] - '0');
    out[i] = static_cast<T>(v);
  }
  return out;
}

template <typename T>
testing::AssertionResult limbs_equal_t(const T* got, const T* want, int n) {
  for (int i = 0; i < n; ++i)
    if (got[i] != want[i])
      return testing::AssertionFailure() << "first difference at limb " << i + 1 << " of " << n << ": got " << got[i]
                                         << ", want " << want[i];
  return testing::AssertionSuccess();
}

}  // namespace

void mpz_from_limbs32(mpz_t z, const int32_t* limbs, int n) { mpz_from_limbs(z, limbs, n, 5); }
void mpz_from_limbs16(mpz_t z, const int16_t* limbs, int n) { mpz_from_limbs(z, limbs, n, 4); }
std::vector<int32_t> limbs32_of(mpz_srcptr z) { return limbs_of<int32_t>(z, 5); }
std::vector<int16_t> limbs16_of(mpz_srcptr z) { return limbs_of<int16_t>(z, 4); }

const char* shape_name(Shape s) {
  switch (s) {
    case Shape::Random: return "random";
    case Shape::Nines: return "nines";
    case Shape::One: return "one";
    case Shape::ZeroRuns: return "zero-runs";
    case Shape::SmallLead: return "small-lead";
  }
  return "?";
}

std::vector<int32_t> make_limbs(std::mt19937_64& rng, int n, int base, Shape s) {
  std::vector<int32_t> v(n);
  for (int i = 0; i < n; ++i) {
    switch (s) {
      case Shape::Random:
      case Shape::SmallLead: v[i] = static_cast<int32_t>(rng() % base); break;
      case Shape::Nines: v[i] = base - 1; break;
      case Shape::One: v[i] = 0; break;
      case Shape::ZeroRuns: {
        // Runs of zeros a few hundred limbs long between random stretches.
        const bool zero_run = ((i / 300) % 2) == 1;
        v[i] = zero_run ? 0 : static_cast<int32_t>(rng() % base);
        break;
      }
    }
  }
  // Writing limb 0 requires n >= 1. A zero drawn there is replaced by 1 .. base - 1, so the number
  // really has n limbs.
  if (s == Shape::One) v[0] = 1;
  else if (s == Shape::SmallLead) v[0] = 1 + static_cast<int32_t>(rng() % 9);
  else if (v[0] == 0) v[0] = 1 + static_cast<int32_t>(rng() % (base - 1));
  // With n = 600, limbs 300 to 599 are a zero run; this still ends the number in a non-zero limb.
  if (s == Shape::ZeroRuns && n > 1) v[n - 1] = 1 + static_cast<int32_t>(rng() % (base - 1));
  return v;
}

std::vector<int32_t> exact_record(const std::vector<int32_t>& limbs, int room) {
  // limbs.size() must not exceed room, or the copy overwrites the guard. Room 4 gives six words:
  // length, four limbs, guard at index 5.
  std::vector<int32_t> r(room + 2, kPattern32);
  r[0] = static_cast<int32_t>(limbs.size());
  for (size_t i = 0; i < limbs.size(); ++i) r[1 + i] = limbs[i];
  return r;
}

std::vector<int16_t> trunc_record(const std::vector<int32_t>& limbs, int32_t len, int room) {
  // len is stored independently of limbs.size(), so a record can state more limbs than it holds.
  std::vector<int16_t> r(room + 3, kPattern16);
  trunc_len_set(r.data(), len);
  for (size_t i = 0; i < limbs.size(); ++i) r[2 + i] = static_cast<int16_t>(limbs[i]);
  return r;
}

testing::AssertionResult limbs_equal(const int32_t* got, const int32_t* want, int n) {
  return limbs_equal_t(got, want, n);
}
testing::AssertionResult limbs_equal(const int16_t* got, const int16_t* want, int n) {
  return limbs_equal_t(got, want, n);
}

double scratch_pattern() {
  double d;
  std::memcpy(&d, &kScratchPattern, sizeof d);
  return d;
}

std::vector<double>& dirty_scratch() {
  // Every call refills and returns the same buffer, so results left there by an earlier operation
  // are lost.
  static std::vector<double> s(FFT_SCRATCH_DOUBLES);
  std::fill(s.begin(), s.end(), scratch_pattern());
  return s;
}

bool scratch_untouched(const std::vector<double>& s, size_t from_byte, size_t to_byte) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  // Comparing bytes by offset modulo 8 lets the range start or end inside a double; an empty range
  // passes.
  for (size_t i = from_byte; i < to_byte; ++i)
    if (p[i] != reinterpret_cast<const unsigned char*>(&kScratchPattern)[i % 8]) return false;
  return true;
}

void mpz_from_exact(mpz_t z, const ExactNum* p) { mpz_from_limbs32(z, p + 1, p[0]); }

void mpz_from_trunc_limbs(mpz_t z, const TruncNum* p, int s) { mpz_from_limbs16(z, p + 2, s); }

std::vector<int32_t> mpz_digits(mpz_srcptr z, unsigned base) {
  return base == 10000 ? limbs_of<int32_t>(z, 4) : limbs_of<int32_t>(z, 5);
}

ExactNum* exact_from_mpz(ExactNum* p, mpz_srcptr z) {
  const std::vector<int32_t> d = limbs32_of(z);
  p[0] = static_cast<int32_t>(d.size());
  std::copy(d.begin(), d.end(), p + 1);
  return p + d.size() + 1;
}

TruncNum* trunc_from_mpz(TruncNum* p, mpz_srcptr z) {
  const std::vector<int16_t> d = limbs16_of(z);
  trunc_len_set(p, static_cast<int32_t>(d.size()));
  std::copy(d.begin(), d.end(), p + 2);
  return p + d.size() + 2;
}

std::vector<int32_t> exact_limbs(const ExactNum* p) { return std::vector<int32_t>(p + 1, p + 1 + p[0]); }

std::vector<int32_t> trunc_limbs(const TruncNum* p, int cap) {
  const int32_t L = trunc_len_get(p);
  // The stated length may exceed the stored limbs: length 10 with cap 4 reads four.
  const int32_t s = L < cap ? L : cap;
  return std::vector<int32_t>(p + 2, p + 2 + s);
}

void mpz_random_exact(mpz_t z, int n, int kind, std::mt19937& rng) {
  std::vector<int32_t> v(n);
  for (int i = 0; i < n; i++) {
    switch (kind) {
      case 1: v[i] = 99999; break;
      case 2: v[i] = i == 0; break;
      case 3: v[i] = (rng() % 8 == 0) ? static_cast<int32_t>(rng() % 100000) : 0; break;
      default: v[i] = static_cast<int32_t>(rng() % 100000);
    }
    if (i == 0 && v[i] == 0) v[i] = 1 + static_cast<int32_t>(rng() % 99999);
  }
  mpz_from_limbs32(z, v.data(), n);
}
