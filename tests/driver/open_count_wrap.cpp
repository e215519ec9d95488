// SPDX-License-Identifier: MIT
// A test build of the program that counts the opens of kx_pi.txt: it links
// with --wrap for fopen and, at a normal exit, prints on standard error
//   "kx_pi.txt opened <n> times\n".
// Everything else is the program's own (the real fopen is called).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<int> opens{0};
void report() { std::fprintf(stderr, "kx_pi.txt opened %d times\n", opens.load()); }
const bool registered = (std::atexit(report), true);
}  // namespace

extern "C" FILE* __real_fopen(const char* path, const char* mode);
extern "C" FILE* __wrap_fopen(const char* path, const char* mode) {
  if (std::strcmp(path, "kx_pi.txt") == 0) opens++;
  return __real_fopen(path, mode);
}
