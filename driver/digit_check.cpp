// SPDX-License-Identifier: MIT
// Known-answer check of the digits about to be written.
//
// A sound run always writes the same 1048556 digits, so a 64-bit digest of the
// digit vector compared with the digest of a sound run's digits tells a wrong
// result from a right one before the file is touched.  The digest is only ever
// compared: no digit comes from it.
//
// Digest: four digits at a time form a 64-bit word w (digit k in bits 0..15,
// k+1 in 16..31, ...), and h := (h ^ w) * K, h := h ^ (h >> 32) for each word
// in turn.  For a fixed word both steps are bijections of h, and for a fixed h
// the first is injective in w, so any change confined to one word always
// changes the digest; other changes leave it unchanged with odds near 2^-64.
#include "driver/driver.h"

// Only the written digits 1 .. 1048556 (4 * 262139) take part: digits 1048557
// ... 1048568 are computed but lie beyond the result (the last computed digit
// is not always right), so they are no part of what is checked.
static_assert(DIGITS_WRITTEN % 4 == 0, "the digest takes four digits to a word");

static constexpr uint64_t DIGEST_START = 0x6b787069u;  // "kxpi"
static constexpr uint64_t DIGEST_FACTOR = 0x9e3779b97f4a7c15u;
// The digest of the digits of a sound run (pi's digits 1 .. 1048556).
static constexpr uint64_t DIGEST_OF_PI = 0xb91ac3de39568e03u;

uint64_t digits_digest(const int16_t* digit) {
  uint64_t h = DIGEST_START;
  for (int k = 1; k <= DIGITS_WRITTEN; k += 4) {
    const uint64_t w = (uint64_t)(uint16_t)digit[k] | (uint64_t)(uint16_t)digit[k + 1] << 16 |
                       (uint64_t)(uint16_t)digit[k + 2] << 32 | (uint64_t)(uint16_t)digit[k + 3] << 48;
    h = (h ^ w) * DIGEST_FACTOR;
    h ^= h >> 32;
  }
  return h;
}

bool digits_check(const int16_t* digit) { return digits_digest(digit) == DIGEST_OF_PI; }
