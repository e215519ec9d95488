// SPDX-License-Identifier: MIT
// The program's transform mix: how many real_dft calls (forward and backward
// together) one whole run makes at each size 2^lg doubles.  Shared by the
// benchmarks that weight their per-size times by it.
#pragma once

struct SizeCount {
  int lg;
  long calls;
};
inline constexpr SizeCount kMix[] = {{7, 19043}, {8, 53940}, {9, 33617}, {10, 16629}, {11, 8250},
                                     {12, 4139}, {13, 2072}, {14, 1061}, {15, 534},   {16, 298},
                                     {17, 111},  {18, 98},   {19, 91}};
