// fixed8_sub and the digit file writer.
#include <gmp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"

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
  write_digits_file(v.data());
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
  write_digits_file(v.data());
  const std::string got = read_file();
  ASSERT_EQ(got.size(), 1154467u);
  EXPECT_EQ(got.find('x'), std::string::npos);
  EXPECT_EQ(got.substr(0, 18), "PI=3.\n\n0000000000 ");
}

TEST_F(WriteDigitsFile, OpenFailureDeathTest) {
  std::filesystem::create_directory("kx_pi.txt");
  std::vector<Fixed8> v = vec(0);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        write_digits_file(v.data());
      },
      testing::ExitedWithCode(1), "^file open error!\n$");
}

TEST_F(WriteDigitsFile, WriteFailureDeathTest) {
  std::filesystem::create_symlink("/dev/full", "kx_pi.txt");
  std::vector<Fixed8> v = vec(0);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        write_digits_file(v.data());
      },
      testing::ExitedWithCode(1), "^file write error!\n$");
}

TEST(ClockMs, StartsNearZeroAndNeverGoesBack) {
  const int64_t a = clock_ms();
  EXPECT_GE(a, 0);
  int64_t prev = a;
  for (int i = 0; i < 1000; i++) {
    const int64_t t = clock_ms();
    ASSERT_GE(t, prev);
    prev = t;
  }
}

}  // namespace
