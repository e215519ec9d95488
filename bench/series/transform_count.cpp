// SPDX-License-Identifier: MIT
// Transforms of each evaluation, by phase and by length: the program's three
// arctan_series calls with the linker's --wrap around real_dft, real_dft_upper
// and the convolutions of fft/real_conv.h (each counted as the transforms it
// runs: a product of two arrays three, against a spectrum or a square two), and
// around the calls that mark the phases (exact_to_trunc, the truncated merges,
// trunc_quotient), and the bytes of the memmove and memcpy calls the program's
// objects make (those the compiler leaves as calls).  Counts only: nothing is timed.  Each level's output list
// and the final denominator are shown by a hash of their units, so that two
// builds can be seen to merge alike.
//
// usage: transform_count [-v]   (-v: also each product of the truncated stage
// and the final products, with its counts and plan)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "series/series.h"
#include "series/series_internal.h"

namespace {
struct Segment {
  std::string name;
  std::map<int, int> count;  // transform length -> transforms
  double copied = 0;         // bytes through memmove and memcpy calls
};
// The phases in the order first seen; a phase seen again (an exact level's
// merge, the moves between them) adds to its counts.
std::vector<Segment> segments;
size_t current = 0;
// Off while this program itself copies (its strings and vectors go through the
// wrapped memcpy and memmove too).
bool counting = false;
void begin(const std::string& name) {
  counting = false;
  size_t i = 0;
  while (i < segments.size() && segments[i].name != name) i++;
  if (i == segments.size()) segments.push_back({name, {}});
  current = i;
  counting = true;
}
void copied(size_t bytes) {
  if (counting && current < segments.size()) segments[current].copied += (double)bytes;
}
void add(int n, int transforms) {
  if (segments.empty()) begin("?");
  segments[current].count[n] += transforms;
}
int trunc_level = 0;
// FNV-1a of a level's output list: two builds that merge alike print the same.
std::string list_hash(const TruncNum* list, int nodes, int cap) {
  counting = false;
  const int32_t units = trunc_list_size(list, 2 * nodes, cap);
  uint64_t h = 1469598103934665603ull;
  for (int32_t i = 0; i < units; i++) h = (h ^ (uint16_t)list[i]) * 1099511628211ull;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx", (unsigned long long)h);
  return buf;
}
bool verbose = false;
// One line per truncated product of the stage and the final products.
void show(const char* what, int la, int lb, int lc, int cap) {
  if (!verbose || trunc_level == 0) return;
  const TruncPlan p = trunc_mul_plan(la, lb, lc, cap);
  std::printf("    %-12s la %6d lb %6d lc %6d  N 2^%d  blocks %d\n", what, p.la, p.lb, p.lc,
              __builtin_ctz((unsigned)p.N), p.blocks);
}
}  // namespace

void __real_real_dft(int, int, double*) __asm__("__real__Z8real_dftiiPd");
void __real_real_dft_upper(int, double*) __asm__("__real__Z14real_dft_upperiPd");
void __real_conv_mul(int, double*, double*) __asm__("__real__Z13real_conv_muliPdS_");
void __real_conv_mul_upper(int, double*, double*) __asm__("__real__Z19real_conv_mul_upperiPdS_");
void __real_conv_mul_spectrum(int, double*, const double*) __asm__("__real__Z22real_conv_mul_spectrumiPdPKd");
void __real_conv_mul_spectrum_upper(int, double*, const double*) __asm__("__real__Z28real_conv_mul_spectrum_upperiPdPKd");
void __real_conv_square_upper(int, double*) __asm__("__real__Z22real_conv_square_upperiPd");
ExactNum* __real_exact_level_merge(ExactNum*, const ExactNum*, const ExactNum*, int, double*) __asm__(
    "__real__Z17exact_level_mergePiPKiS1_iPd");
ExactNum* __real_exact_level_merge_pow10(ExactNum*, const ExactNum*, const ExactNum*, int, double*) __asm__(
    "__real__Z23exact_level_merge_pow10PiPKiS1_iPd");
void __real_exact_to_trunc(TruncNum*, const ExactNum*, int) __asm__("__real__Z14exact_to_truncPsPKii");
void __real_trunc_level_merge(TruncNum*, const TruncNum*, const TruncNum*, int, int, double*, TruncNum*) __asm__(
    "__real__Z17trunc_level_mergePsPKsS1_iiPdS_");
void __real_trunc_level_merge_pow10(TruncNum*, const TruncNum*, const TruncNum*, int, int, double*, TruncNum*) __asm__(
    "__real__Z23trunc_level_merge_pow10PsPKsS1_iiPdS_");
void __real_trunc_quotient(const TruncNum*, const TruncNum*, TruncNum*, TruncNum*, int, double*) __asm__(
    "__real__Z14trunc_quotientPKsS0_PsS1_iPd");

void __real_trunc_mul(const TruncNum*, const TruncNum*, TruncNum*, int, int, int, double*, int) __asm__(
    "__real__Z9trunc_mulPKsS0_PsiiiPdi");
void __real_trunc_mul_keep(const TruncNum*, const TruncNum*, TruncNum*, int, int, int, double*, int) __asm__(
    "__real__Z14trunc_mul_keepPKsS0_PsiiiPdi");
void __real_trunc_mul_by_kept(const TruncNum*, const TruncNum*, TruncNum*, int, int, int, double*, int,
                              int) __asm__("__real__Z17trunc_mul_by_keptPKsS0_PsiiiPdii");

extern "C" {
void* __real_memmove(void*, const void*, size_t);
void* __real_memcpy(void*, const void*, size_t);
void* __wrap_memmove(void* d, const void* s, size_t n) {
  copied(n);
  return __real_memmove(d, s, n);
}
void* __wrap_memcpy(void* d, const void* s, size_t n) {
  copied(n);
  return __real_memcpy(d, s, n);
}
void __wrap__Z9trunc_mulPKsS0_PsiiiPdi(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb, int lc,
                                       double* scratch, int cap) {
  show("trunc_mul", la, lb, lc, cap);
  __real_trunc_mul(a, b, dst, la, lb, lc, scratch, cap);
}
void __wrap__Z14trunc_mul_keepPKsS0_PsiiiPdi(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la, int lb,
                                             int lc, double* scratch, int cap) {
  show("keep", la, lb, lc, cap);
  __real_trunc_mul_keep(a, b, dst, la, lb, lc, scratch, cap);
}
void __wrap__Z17trunc_mul_by_keptPKsS0_PsiiiPdii(const TruncNum* a, const TruncNum* b, TruncNum* dst, int la,
                                                 int lb, int lc, double* scratch, int cap, int N) {
  show("by kept", la, lb, lc, cap);
  __real_trunc_mul_by_kept(a, b, dst, la, lb, lc, scratch, cap, N);
}
void __wrap__Z8real_dftiiPd(int n, int sign, double* a) {
  add(n, 1);
  __real_real_dft(n, sign, a);
}
void __wrap__Z14real_dft_upperiPd(int n, double* a) {
  add(n, 1);
  __real_real_dft_upper(n, a);
}
void __wrap__Z13real_conv_muliPdS_(int n, double* a, double* b) {
  add(n, 3);
  __real_conv_mul(n, a, b);
}
void __wrap__Z19real_conv_mul_upperiPdS_(int n, double* a, double* b) {
  add(n, 3);
  __real_conv_mul_upper(n, a, b);
}
void __wrap__Z22real_conv_mul_spectrumiPdPKd(int n, double* a, const double* s) {
  add(n, 2);
  __real_conv_mul_spectrum(n, a, s);
}
void __wrap__Z28real_conv_mul_spectrum_upperiPdPKd(int n, double* a, const double* s) {
  add(n, 2);
  __real_conv_mul_spectrum_upper(n, a, s);
}
void __wrap__Z22real_conv_square_upperiPd(int n, double* a) {
  add(n, 2);
  __real_conv_square_upper(n, a);
}
ExactNum* __wrap__Z17exact_level_mergePiPKiS1_iPd(ExactNum* out, const ExactNum* R, const ExactNum* in, int count,
                                                  double* scratch) {
  begin("exact levels: merges");
  ExactNum* end = __real_exact_level_merge(out, R, in, count, scratch);
  begin("exact levels: the rest (list moves, R squared, divisions, conversion)");
  return end;
}
ExactNum* __wrap__Z23exact_level_merge_pow10PiPKiS1_iPd(ExactNum* out, const ExactNum* R, const ExactNum* in,
                                                        int count, double* scratch) {
  begin("exact levels: merges");
  ExactNum* end = __real_exact_level_merge_pow10(out, R, in, count, scratch);
  begin("exact levels: the rest (list moves, R squared, divisions, conversion)");
  return end;
}
void __wrap__Z14exact_to_truncPsPKii(TruncNum* out, const ExactNum* in, int count) {
  __real_exact_to_trunc(out, in, count);
  trunc_level = 0;
  begin("truncated: R squared");
}
void __wrap__Z17trunc_level_mergePsPKsS1_iiPdS_(TruncNum* out, const TruncNum* R, const TruncNum* in, int count,
                                               int cap, double* scratch, TruncNum* park) {
  begin("truncated level " + std::to_string(++trunc_level) + " merge");
  __real_trunc_level_merge(out, R, in, count, cap, scratch, park);
  segments[current].name += " (output " + list_hash(out, count / 2 + count % 2, cap) + ")";
  begin("after level " + std::to_string(trunc_level) + ": R squared (and R B after the last)");
}
void __wrap__Z23trunc_level_merge_pow10PsPKsS1_iiPdS_(TruncNum* out, const TruncNum* R, const TruncNum* in,
                                                     int count, int cap, double* scratch, TruncNum* park) {
  begin("truncated level " + std::to_string(++trunc_level) + " merge");
  __real_trunc_level_merge_pow10(out, R, in, count, cap, scratch, park);
  segments[current].name += " (output " + list_hash(out, count / 2 + count % 2, cap) + ")";
  begin("after level " + std::to_string(trunc_level) + ": R squared (and R B after the last)");
}
void __wrap__Z14trunc_quotientPKsS0_PsS1_iPd(const TruncNum* t, const TruncNum* d, TruncNum* q, TruncNum* work,
                                              int n, double* scratch) {
  begin("quotient T / D (D " + list_hash(d, 1, TRUNC_CAP).substr(0, 8) + ")");
  __real_trunc_quotient(t, d, q, work, n, scratch);
  begin("after the quotient");
}
}

int main(int argc, char** argv) {
  verbose = argc > 1 && std::string(argv[1]) == "-v";
  const int args[3][2] = {{10, 32}, {239, 4}, {515, 16}};
  Fixed8* out = (Fixed8*)calloc(1, FIXED8_BYTES);
  if (out == nullptr) return 1;
  for (const auto& xm : args) {
    segments.clear();
    trunc_level = 0;
    begin("exact levels: leaves and the first in machine words");
    arctan_series(xm[0], xm[1], out);
    counting = false;
    std::printf("arctan_series(%d, %d): transforms by length (log2 n: count)\n", xm[0], xm[1]);
    int total19 = 0, total = 0;
    for (const Segment& s : segments) {
      std::printf("  %-60s", s.name.c_str());
      for (const auto& [n, c] : s.count) {
        int lg = 0;
        while ((1 << lg) < n) lg++;
        std::printf(" %d:%d", lg, c);
        if (lg == 19) total19 += c;
        total += c;
      }
      if (s.copied > 0) std::printf("   copied %.1f MB", s.copied / 1e6);
      std::printf("\n");
    }
    std::printf("all: %d transforms, %d of them at 2^19\n", total, total19);
  }
  free(out);
  return 0;
}
