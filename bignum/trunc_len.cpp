// SPDX-License-Identifier: MIT
// TruncNum length words.  Records are packed on 16-bit boundaries, so the
// 32-bit word (two units, low half first) is copied bytewise, never loaded
// through a possibly misaligned 32-bit pointer.
#include <bit>
#include <cstring>

#include "bignum/bignum.h"

static_assert(std::endian::native == std::endian::little, "length words are stored low half first");

int32_t trunc_len_get(const TruncNum* rec) {
  int32_t len;
  std::memcpy(&len, rec, sizeof len);
  return len;
}

void trunc_len_set(TruncNum* rec, int32_t len) { std::memcpy(rec, &len, sizeof len); }
