// SPDX-License-Identifier: MIT
// Share of each phase of a run: arctan_series(10, 32), (239, 4), (515, 16),
// the two fixed8_sub calls and write_digits_file, each timed with
// std::chrono::steady_clock in fractions of a millisecond (the program's own
// clock_ms counts whole milliseconds, too coarse for the short phases) over a
// few runs; the median of each phase is printed with its share of the sum.
//
// usage: series_bench [runs]   (default 5; kx_pi.txt is written in a fresh
// directory under /tmp, removed afterwards)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "driver/driver.h"
#include "series/series.h"

static double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  char tmpl[] = "/tmp/kxpi_bench_XXXXXX";
  if (mkdtemp(tmpl) == nullptr || chdir(tmpl) != 0) {
    perror("temporary directory");
    return 1;
  }
  const char* names[] = {"arctan_series(10, 32)", "arctan_series(239, 4)", "fixed8_sub (P - Q)",
                         "arctan_series(515, 16)", "fixed8_sub (Q - P)", "write_digits_file"};
  const int phases = 6;
  std::vector<std::vector<double>> t(phases);
  Fixed8* P = (Fixed8*)calloc(1, FIXED8_BYTES);
  Fixed8* Q = (Fixed8*)calloc(1, FIXED8_BYTES);
  if (P == nullptr || Q == nullptr) return 1;
  for (int r = 0; r < runs; r++) {
    double a = now_ms(), b;
    arctan_series(10, 32, P);
    b = now_ms(), t[0].push_back(b - a), a = b;
    arctan_series(239, 4, Q);
    b = now_ms(), t[1].push_back(b - a), a = b;
    fixed8_sub(P, Q, Q);
    b = now_ms(), t[2].push_back(b - a), a = b;
    arctan_series(515, 16, P);
    b = now_ms(), t[3].push_back(b - a), a = b;
    fixed8_sub(Q, P, P);
    b = now_ms(), t[4].push_back(b - a), a = b;
    write_digits_file(P);
    b = now_ms(), t[5].push_back(b - a);
  }
  double med[phases], sum = 0;
  for (int i = 0; i < phases; i++) {
    std::sort(t[i].begin(), t[i].end());
    med[i] = t[i][t[i].size() / 2];
    sum += med[i];
  }
  std::printf("phase                       median ms    min ms    max ms   share\n");
  for (int i = 0; i < phases; i++)
    std::printf("%-26s %10.2f %9.2f %9.2f  %5.1f%%\n", names[i], med[i], t[i].front(), t[i].back(),
                100.0 * med[i] / sum);
  std::printf("%-26s %10.2f   (sum of medians, %d runs)\n", "total", sum, runs);
  free(P);
  free(Q);
  std::filesystem::remove_all(tmpl);
  return 0;
}
