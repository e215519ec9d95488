// SPDX-License-Identifier: MIT
// fixed8_sub, the digit file writer and its known-answer check, the clock,
// the command line's plan, and the test SHA-256.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "fft/cpu_tier.h"
#include "tests/driver/sha256.h"

namespace {

constexpr int WORDS = FIXED8_BYTES / 4;  // 131074, the two spare words included

std::vector<Fixed8> vec(Fixed8 fill) { return std::vector<Fixed8>(WORDS, fill); }

// z := words 0 .. 131071 read as one base-10^8 integer.
void mpz_from_fixed8(mpz_t z, const Fixed8* v) {
  std::string s;
  s.reserve(8 * (FIXED8_WORDS + 1));
  char buf[16];
  for (int i = 0; i <= FIXED8_WORDS; i++) {
    snprintf(buf, sizeof buf, "%08d", v[i]);
    s += buf;
  }
  mpz_set_str(z, s.c_str(), 10);
}

TEST(Fixed8Sub, BorrowChains) {
  // (.., 0, 0) - (.., 0, 1): 99999999 in the last word, the borrow running up
  // through every word whose difference is negative.
  const struct {
    int zeros_above;  // words 131071 - zeros_above .. 131070 of a are 0, the word above is 5
  } cases[] = {{1}, {2}, {17}, {131070}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zeros_above);
    std::vector<Fixed8> a = vec(0), b = vec(0), out = vec(-3);
    for (int i = 0; i <= FIXED8_WORDS; i++) a[i] = 12345678;
    for (int i = FIXED8_WORDS - c.zeros_above; i < FIXED8_WORDS; i++) a[i] = 0;
    a[FIXED8_WORDS] = 0;
    b[FIXED8_WORDS] = 1;
    fixed8_sub(a.data(), b.data(), out.data());
    for (int i = FIXED8_WORDS - c.zeros_above; i <= FIXED8_WORDS; i++) ASSERT_EQ(out[i], 99999999) << "word " << i;
    const int above = FIXED8_WORDS - c.zeros_above - 1;
    EXPECT_EQ(out[above], 12345677);
    if (above > 0) {
      EXPECT_EQ(out[above - 1], 12345678);
    }
    EXPECT_EQ(out[WORDS - 1], -3) << "spare word written";
    EXPECT_EQ(out[WORDS - 2], -3) << "spare word written";
  }
}

// Random vectors against GMP, modulo 10^(8 * 131072), for every aliasing form.
TEST(Fixed8Sub, RandomAgainstGmpAndAliasing) {
  const unsigned seed = 8088;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  mpz_t za, zb, zd, zo, mod;
  mpz_inits(za, zb, zd, zo, mod, nullptr);
  mpz_ui_pow_ui(mod, 10, 8 * (FIXED8_WORDS + 1));
  for (int form = 0; form < 3; form++) {  // separate, out = a, out = b
    SCOPED_TRACE(form);
    std::vector<Fixed8> a = vec(-3), b = vec(-3), sep = vec(-3);
    for (int i = 0; i <= FIXED8_WORDS; i++) {
      // Runs of equal words and of 0 / 99999999 make long borrow chains.
      int kind = (i / 1000) % 4;
      a[i] = kind == 0 ? (Fixed8)(rng() % 100000000) : kind == 1 ? 0 : kind == 2 ? 99999999 : (Fixed8)(rng() % 3);
      b[i] = kind == 3 ? (Fixed8)(rng() % 3) : (Fixed8)(rng() % 100000000);
    }
    mpz_from_fixed8(za, a.data());
    mpz_from_fixed8(zb, b.data());
    mpz_sub(zd, za, zb);
    mpz_mod(zd, zd, mod);
    const std::vector<Fixed8> a0 = a, b0 = b;
    Fixed8* out = form == 0 ? sep.data() : form == 1 ? a.data() : b.data();
    fixed8_sub(a.data(), b.data(), out);
    mpz_from_fixed8(zo, out);
    EXPECT_EQ(mpz_cmp(zo, zd), 0);
    for (int i = 0; i <= FIXED8_WORDS; i++) ASSERT_TRUE(out[i] >= 0 && out[i] < 100000000) << "word " << i;
    if (form != 1) {
      EXPECT_EQ(a, a0) << "a changed";
    }
    if (form != 2) {
      EXPECT_EQ(b, b0) << "b changed";
    }
    EXPECT_EQ(out[WORDS - 1], -3);
  }
  mpz_clears(za, zb, zd, zo, mod, nullptr);
}

// ---- the digit file ----

// The layout of any vector: expansion and writing without the known-answer check.
void write_unchecked(const std::vector<Fixed8>& v) {
  std::vector<int16_t> digit(1048569, -1);
  digits_expand(v.data(), digit.data());
  write_digits_text(digit.data());
}

class WriteDigitsFile : public testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/kxpi_writer_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static std::string read_file() {
    std::ifstream f("kx_pi.txt", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  std::filesystem::path old_, dir_;
};

// The layout from a synthetic vector: every digit and separator compared with
// the text built here from the table of separators.
TEST_F(WriteDigitsFile, LayoutOfASyntheticVector) {
  std::vector<Fixed8> v = vec(-1);  // word 0 must not be read into the digits
  const unsigned seed = 1234;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  for (int j = 1; j <= FIXED8_WORDS; j++) v[j] = (Fixed8)(rng() % 100000000);
  v[1] = 14159265;
  v[2] = 7;  // leading zeros of a word are digits
  v[3] = 0;
  v[FIXED8_WORDS] = 99999999;
  write_unchecked(v);
  const std::string got = read_file();

  std::string digits;
  char buf[16];
  for (int j = 1; j <= FIXED8_WORDS; j++) {
    snprintf(buf, sizeof buf, "%08d", v[j]);
    digits += buf;
  }
  std::string want = "PI=3.\n\n";
  for (int k = 1; k <= 1048556; k++) {
    want += digits[k - 1];
    want += k % 1000 == 0 ? "\n\n" : k % 50 == 0 ? "\n" : k % 10 == 0 ? " " : "";
  }
  want += "\n";
  ASSERT_EQ(got.size(), 1154467u);
  EXPECT_TRUE(got == want);
  EXPECT_EQ(got.substr(0, 33), "PI=3.\n\n1415926500 0000070000 0000");
  EXPECT_EQ(got.substr(7 + 10, 1), " ");
  // Digit 50 ends a line; digit 1000 ends a line and an empty one follows.
  EXPECT_EQ(got.substr(7 + 50 + 4, 1), "\n");
  EXPECT_EQ(got.substr(7 + 20 * 55 - 1, 2), "\n\n");
  // The last line: digits 1048551 .. 1048556 (the 12 trailing ones never written).
  const std::string last = std::string("\n").append(digits, 1048550, 6).append("\n");
  EXPECT_EQ(got.substr(got.size() - 8), last);
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 22022);
}

TEST_F(WriteDigitsFile, ReplacesAnExistingFile) {
  {
    std::ofstream f("kx_pi.txt", std::ios::binary);
    f << std::string(2000000, 'x');
  }
  std::vector<Fixed8> v = vec(0);
  write_unchecked(v);
  const std::string got = read_file();
  ASSERT_EQ(got.size(), 1154467u);
  EXPECT_EQ(got.find('x'), std::string::npos);
  EXPECT_EQ(got.substr(0, 18), "PI=3.\n\n0000000000 ");
}

// The fixed line on standard output, then the file and the system's reason on
// standard error (both on standard error here, in that order).
TEST_F(WriteDigitsFile, OpenFailureDeathTest) {
  std::filesystem::create_directory("kx_pi.txt");
  std::vector<Fixed8> v = vec(0);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        write_unchecked(v);
      },
      testing::ExitedWithCode(1), "^file open error!\nkxpi: kx_pi.txt: " + std::string(strerror(EISDIR)) + "\n$");
}

TEST_F(WriteDigitsFile, WriteFailureDeathTest) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full (a Linux device) to fail the writes";
  std::filesystem::create_symlink("/dev/full", "kx_pi.txt");
  std::vector<Fixed8> v = vec(0);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        write_unchecked(v);
      },
      testing::ExitedWithCode(1), "^file write error!\nkxpi: kx_pi.txt: " + std::string(strerror(ENOSPC)) + "\n$");
}

// A 50 ms sleep reads 50 ... 1000 ms (a clock in seconds reads 0, one in
// microseconds 50000), and the readings never go back.
TEST(ClockMs, CountsMillisecondsAndNeverGoesBack) {
  const int64_t a = clock_ms();
  EXPECT_GE(a, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int64_t b = clock_ms();
  EXPECT_GE(b - a, 50);
  EXPECT_LE(b - a, 1000);
  int64_t prev = b;
  for (int i = 0; i < 100000; i++) {
    const int64_t t = clock_ms();
    ASSERT_GE(t, prev);
    prev = t;
  }
}

// ---- SHA-256, against the standard's examples ----

TEST(Sha256, KnownVectors) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(sha256_hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // 55 bytes: the padding and the length fit in one block; 56 and 64 bytes:
  // they spill into a second one (digests from an independent SHA-256).
  EXPECT_EQ(sha256_hex(std::string(55, 'x')), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072");
  EXPECT_EQ(sha256_hex(std::string(56, 'x')), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e");
  EXPECT_EQ(sha256_hex(std::string(64, 'x')), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c");
}

// ---- the known-answer check of the digits ----

const char* const PI_FILE_SHA256 = "3dbdb97a128cb0dfaecd7de40106a3bc5103e2e974cb202b0720c4737a7531bf";

// Pi's fractional digits 1 .. 1048568 from MPFR, as the Fixed8 vector a sound
// run ends with (word j = digits 8j-7 .. 8j) and as expanded digits.
struct PiDigits {
  std::vector<Fixed8> words;
  std::vector<int16_t> digit;  // digit[k] = fractional digit k, entries 1 .. 1048568
};

const PiDigits& pi_digits() {
  static const PiDigits pi = [] {
    const int n = 8 * FIXED8_WORDS;  // 1048568
    mpfr_t x;
    mpfr_init2(x, (mpfr_prec_t)((n + 40) * 3.33));
    mpfr_const_pi(x, MPFR_RNDZ);
    mpfr_exp_t e = 0;
    char* s = mpfr_get_str(nullptr, &e, 10, n + 20, x, MPFR_RNDZ);  // "31415..."
    PiDigits p;
    p.words.assign(WORDS, 0);
    p.digit.assign(n + 1, 0);
    for (int k = 1; k <= n; k++) p.digit[k] = (int16_t)(s[k] - '0');
    for (int j = 1; j <= FIXED8_WORDS; j++)
      for (int i = 0; i < 8; i++) p.words[j] = p.words[j] * 10 + p.digit[8 * j - 7 + i];
    mpfr_free_str(s);
    mpfr_clear(x);
    return p;
  }();
  return pi;
}

TEST(DigitCheck, TrueDigitsPass) {
  const PiDigits& pi = pi_digits();
  // The digits are pi's: their file text has the known digest.
  std::string text = "PI=3.\n\n";
  for (int k = 1; k <= DIGITS_WRITTEN; k++) {
    text += (char)('0' + pi.digit[k]);
    text += k % 1000 == 0 ? "\n\n" : k % 50 == 0 ? "\n" : k % 10 == 0 ? " " : "";
  }
  text += "\n";
  ASSERT_EQ(sha256_hex(text), PI_FILE_SHA256);
  EXPECT_TRUE(digits_check(pi.digit.data()));
  // Expanding the words gives the same digits.
  std::vector<int16_t> d(1048569, -1);
  digits_expand(pi.words.data(), d.data());
  EXPECT_TRUE(std::equal(d.begin() + 1, d.end(), pi.digit.begin() + 1));
  EXPECT_TRUE(digits_check(d.data()));
}

TEST(DigitCheck, OneDigitChangedFails) {
  std::vector<int16_t> d = pi_digits().digit;
  // The first digit, one in the middle, the last written one, and the first
  // and last of two neighbouring four-digit words.
  for (int k : {1, 524278, DIGITS_WRITTEN, 4, 5, DIGITS_WRITTEN - 3})
    for (int16_t v = 0; v <= 9; v++) {
      const int16_t old = d[k];
      if (v == old) continue;
      d[k] = v;
      EXPECT_FALSE(digits_check(d.data())) << "digit " << k << " set to " << v;
      d[k] = old;
    }
  // Two neighbouring digits swapped.
  std::swap(d[1000], d[1001]);
  ASSERT_NE(d[1000], d[1001]);
  EXPECT_FALSE(digits_check(d.data()));
}

// Only the written digits are checked: digit 0 and the 12 computed digits
// after 1048556, which the file never shows and which need not all be right,
// do not count.
TEST(DigitCheck, UnwrittenDigitsDoNotCount) {
  std::vector<int16_t> d = pi_digits().digit;
  d[0] = 7;
  for (int k = DIGITS_WRITTEN + 1; k <= 8 * FIXED8_WORDS; k++) d[k] = (int16_t)((d[k] + 3) % 10);
  EXPECT_TRUE(digits_check(d.data()));
}

TEST_F(WriteDigitsFile, WritesPiAndNothingElseDeathTest) {
  const PiDigits& pi = pi_digits();
  write_digits_file(pi.words.data());
  const std::string good = read_file();
  EXPECT_EQ(sha256_hex(good), PI_FILE_SHA256);
  // One word off by one in its last digit: no file is opened, the old one stays.
  std::vector<Fixed8> bad = pi.words;
  bad[65536] += bad[65536] % 10 == 9 ? -1 : 1;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        write_digits_file(bad.data());
      },
      testing::ExitedWithCode(1), "^digit check error!\n$");
  EXPECT_TRUE(read_file() == good);
}

}  // namespace

namespace {

// The plan a command line asks for; the refusals are the whole-run tests'.
TEST(CommandLine, PlansWhatItIsAskedFor) {
  const struct {
    std::vector<const char*> args;
    RunPlan plan;
  } cases[] = {
      {{}, {1, 1, -1, false}},
      {{"--tier", "portable"}, {1, 1, CPU_TIER_PORTABLE, false}},
      {{"--repeat", "7"}, {7, 1, -1, true}},
      {{"--jobs=1"}, {1, 1, -1, true}},
      {{"--jobs", "1024", "--repeat=1000000"}, {1000000, 1024, -1, true}},
      {{"--repeat", "007", "--tier=portable", "--jobs", "3"}, {7, 3, CPU_TIER_PORTABLE, true}},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"kxpi"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(argv.begin(), argv.end())));
    RunPlan plan = {-5, -5, -5, false};
    EXPECT_EQ(command_line((int)argv.size(), argv.data(), &plan), -1);
    EXPECT_EQ(plan.repeat, c.plan.repeat);
    EXPECT_EQ(plan.jobs, c.plan.jobs);
    EXPECT_EQ(plan.tier, c.plan.tier);
    EXPECT_EQ(plan.labelled, c.plan.labelled);
  }
}

}  // namespace
