// SPDX-License-Identifier: MIT
// Millisecond wall clock (monotonic), counted from its first reading.
#include <chrono>

#include "driver/driver.h"

int64_t clock_ms() {
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}
