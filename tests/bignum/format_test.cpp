// SPDX-License-Identifier: MIT
// TruncNum length words at any 16-bit offset, low half first.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bignum/bignum.h"

namespace {

TEST(TruncLen, RoundTripAtOddAndEvenOffsets) {
  const int32_t values[] = {0, 1, -1, 5, 300000, TRUNC_CAP, -524285, INT32_MAX, INT32_MIN};
  for (int off : {0, 1, 2, 3, 7})
    for (int32_t v : values) {
      std::vector<int16_t> buf(12, 0x1357);
      trunc_len_set(buf.data() + off, v);
      EXPECT_EQ(trunc_len_get(buf.data() + off), v) << "offset " << off;
      for (int i = 0; i < 12; ++i)
        if (i != off && i != off + 1) {
          EXPECT_EQ(buf[i], 0x1357) << "unit " << i << " offset " << off;
        }
    }
}

TEST(TruncLen, LowHalfInTheFirstUnit) {
  int16_t u[3] = {0, 0, 0};
  trunc_len_set(u + 1, 0x00045678);
  EXPECT_EQ(u[1], 0x5678);
  EXPECT_EQ(u[2], 0x0004);
  trunc_len_set(u + 1, -2);  // 0xfffffffe
  EXPECT_EQ(static_cast<uint16_t>(u[1]), 0xfffe);
  EXPECT_EQ(static_cast<uint16_t>(u[2]), 0xffff);
  // Written as two units, read as one word.
  u[1] = 0x3ffe;
  u[2] = 0x0004;
  EXPECT_EQ(trunc_len_get(u + 1), 0x00043ffe);
}

TEST(TruncLen, SecondRecordOfAListAfterAnOddLimbCount) {
  // A record of L = 5 occupies 7 units; the next length word starts at unit 7.
  std::vector<int16_t> list(20, 0);
  trunc_len_set(list.data(), 5);
  for (int k = 1; k <= 5; ++k) list[1 + k] = static_cast<int16_t>(k);
  trunc_len_set(list.data() + 7, 123456);
  EXPECT_EQ(trunc_len_get(list.data()), 5);
  EXPECT_EQ(trunc_len_get(list.data() + 2 + trunc_len_get(list.data())), 123456);
}

}  // namespace
