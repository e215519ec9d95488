// SPDX-License-Identifier: MIT
// Two FFTW builds in one process.
//
// Debian's libfftw3 carries SSE2 and AVX codelets only; bench/fftw_full.sh
// builds the same release from Debian's sources with every x86 set (AVX2,
// AVX-512 and FMA too) into build/fftw-full.  Both define the same symbol
// names (fftw_plan_dft_r2c_1d, the planner, every codelet), so they cannot be
// linked into one program.  Debian's is linked the ordinary way; the full one
// is loaded with dlopen(RTLD_LOCAL), which keeps its symbols out of the
// global scope, and its entry points come from dlsym on its handle.
//
// RTLD_LOCAL alone is not enough: the library's calls to its own functions
// go through its symbol table, and the dynamic linker looks those up in the
// global scope first, where Debian's library already defines every name.
// The full build's entry points would then plan with Debian's planner and
// codelets.  bench/fftw_full.sh links the library with -Bsymbolic, which
// binds those calls inside it, and the load below refuses a library whose
// dynamic section lacks that flag.  (RTLD_DEEPBIND would do the same from the
// loader's side, but it is glibc's own and clashes with the sanitizers'
// interposed allocator.)  The codelet names in a printed plan then show which
// library planned: only the full one has *_avx2 and *_avx512.

#include "bench/fft/fftw_builds.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FftwBuild builds_loaded[kFftwBuildsMax];
int builds_count = 0;

FftwBuild linked_build() {
  FftwBuild b;
  b.label = "debian";
  b.about = "Debian's libfftw3, linked (SSE2 and AVX codelets)";
  b.plan_r2c = fftw_plan_dft_r2c_1d;
  b.plan_c2r = fftw_plan_dft_c2r_1d;
  b.execute = fftw_execute;
  b.destroy_plan = fftw_destroy_plan;
  b.alloc_real = fftw_alloc_real;
  b.alloc_complex = fftw_alloc_complex;
  b.free = fftw_free;
  b.sprint_plan = fftw_sprint_plan;
  return b;
}

#ifdef KXPI_FFTW_FULL
// Whether the loaded object's dynamic section asks for symbolic binding
// (DT_SYMBOLIC, or DF_SYMBOLIC in DT_FLAGS).
bool binds_inside(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return false;
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_SYMBOLIC) return true;
    if (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_SYMBOLIC) != 0) return true;
  }
  return false;
}

// f := the address of `name` in the library of `handle`; false where it has none.
template <class F>
bool take(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  return f != nullptr;
}

// builds_loaded[1] := the full build at KXPI_FFTW_FULL; false, with a line
// on standard output, where it does not load.
bool load_full() {
  const char* path = KXPI_FFTW_FULL;
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    std::printf("full FFTW build left out: %s\n", dlerror());
    return false;
  }
  if (!binds_inside(h)) {
    std::printf("full FFTW build left out: %s is not linked with -Bsymbolic (bash bench/fftw_full.sh)\n", path);
    dlclose(h);
    return false;
  }
  FftwBuild& b = builds_loaded[1];
  b.label = "full";
  static char about[512];
  std::snprintf(about, sizeof about, "%s, by bench/fftw_full.sh (SSE2, AVX, AVX2, AVX-512 and FMA codelets)", path);
  b.about = about;
  const bool all = take(h, "fftw_plan_dft_r2c_1d", b.plan_r2c) && take(h, "fftw_plan_dft_c2r_1d", b.plan_c2r) &&
                   take(h, "fftw_execute", b.execute) && take(h, "fftw_destroy_plan", b.destroy_plan) &&
                   take(h, "fftw_alloc_real", b.alloc_real) && take(h, "fftw_alloc_complex", b.alloc_complex) &&
                   take(h, "fftw_free", b.free) && take(h, "fftw_sprint_plan", b.sprint_plan);
  if (!all) {
    std::printf("full FFTW build left out: %s lacks an entry point\n", path);
    dlclose(h);
    return false;
  }
  return true;  // the handle stays open for the life of the process
}
#endif

// The SIMD sets of codelet names, by the suffix FFTW gives each; the longer
// suffixes come before those they end with.  Bit i of a mask is kSets[i];
// the last bit, kScalar, is a codelet with none of these suffixes.
constexpr const char* kSets[] = {"avx512", "kcvi", "avx2_128", "avx_128_fma", "avx2", "avx", "sse2"};
constexpr int kSetCount = sizeof kSets / sizeof kSets[0];
constexpr int kScalar = kSetCount;

bool ends_with(const char* s, size_t len, const char* suffix) {
  const size_t m = std::strlen(suffix);
  return len > m && s[len - m - 1] == '_' && std::memcmp(s + len - m, suffix, m) == 0;
}

// Bit of the set of the codelet name s[0 .. len).
unsigned set_bit(const char* s, size_t len) {
  for (int i = 0; i < kSetCount; ++i)
    if (ends_with(s, len, kSets[i])) return 1u << i;
  return 1u << kScalar;
}

}  // namespace

int fftw_builds_load(FftwBuild* builds) {
  if (builds_count == 0) {
    builds_loaded[0] = linked_build();
    builds_count = 1;
#ifdef KXPI_FFTW_FULL
    if (load_full()) builds_count = 2;
#endif
  }
  for (int i = 0; i < builds_count; ++i) builds[i] = builds_loaded[i];
  return builds_count;
}

void fftw_plan_sets(const FftwBuild& build, const fftw_plan* plans, int count, char* out, size_t room) {
  unsigned mask = 0;
  for (int p = 0; p < count; ++p) {
    char* text = build.sprint_plan(plans[p]);
    // A printed plan names each codelet in double quotes: "t3fv_32_avx512".
    for (const char* q = std::strchr(text, '"'); q != nullptr;) {
      const char* end = std::strchr(q + 1, '"');
      if (end == nullptr) break;
      mask |= set_bit(q + 1, static_cast<size_t>(end - q - 1));
      q = std::strchr(end + 1, '"');
    }
    std::free(text);  // FFTW's documented rule for sprint_plan's string
  }
  size_t used = 0;
  out[0] = '\0';
  for (int i = 0; i <= kSetCount; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    const int w = std::snprintf(out + used, room - used, "%s%s", used ? "+" : "", i == kScalar ? "scalar" : kSets[i]);
    if (w < 0 || static_cast<size_t>(w) >= room - used) break;
    used += static_cast<size_t>(w);
  }
}
