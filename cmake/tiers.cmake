# SPDX-License-Identifier: MIT
# The code tiers of this build, decided once from what the compiler targets.
#
# A tier is a set of source files, <name>_<tier>.cpp beside the portable
# <name>.cpp, built with the instruction-set options of that tier alone.  The
# program asks the CPU once at run time which tier runs (fft/cpu_tier.h).
#
#   portable  every other file: always built, as baseline code of the target
#             architecture whatever CXXFLAGS the user adds (on x86-64:
#             -march=x86-64 -mno-sse3, so no SSE3 and later, no AVX, no FMA).
#   avx2      *_avx2.cpp, AVX2 and FMA: only where the compiler targets x86-64
#             and understands GCC's vector extensions (GCC, Clang, MinGW-w64).
#             GCC's straight-line vectoriser is off there, since it forms
#             vfmaddsub from scalar code even under -ffp-contract=off.
#
# A further tier is one more variable, one more set of options and one more
# suffix here, and one more case in fft/cpu_tier.cpp.
#
# KXPI_TIER_AVX2 (cache-free variable) says whether the avx2 tier is built;
# kxpi_tier_definitions(<target>) passes it to a target's own sources, and to
# nothing that links it.

include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#if !defined(__x86_64__) || !(defined(__GNUC__) || defined(__clang__))
#error not x86-64 with GCC's vector extensions
#endif
int main() { return 0; }
]=] KXPI_TARGETS_X86_64)

if(KXPI_TARGETS_X86_64)
  set(KXPI_TIER_AVX2 ON)
  set(KXPI_PORTABLE_OPTIONS -march=x86-64 -mno-sse3 -mno-avx512f)
  set(KXPI_AVX2_OPTIONS -march=x86-64 -mno-avx512f -mavx2 -mfma -fno-tree-slp-vectorize)
else()
  set(KXPI_TIER_AVX2 OFF)
  set(KXPI_PORTABLE_OPTIONS "")
  set(KXPI_AVX2_OPTIONS "")
endif()
if(KXPI_TIER_AVX2)
  message(STATUS "kxpi: code tiers: portable, avx2")
else()
  message(STATUS "kxpi: code tiers: portable")
endif()

# kxpi_layer_sources(<var>): the sources of the layer in the current
# directory, *.cpp, each with its tier's options; the files of a tier this
# build has not are left out.  Source options come after CMAKE_CXX_FLAGS, so
# they win over a user's -march or -mavx2.
function(kxpi_layer_sources var)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB wide CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_avx2.cpp)
  if(wide)
    list(REMOVE_ITEM all ${wide})
  endif()
  if(all AND KXPI_PORTABLE_OPTIONS)
    set_source_files_properties(${all} PROPERTIES COMPILE_OPTIONS "${KXPI_PORTABLE_OPTIONS}")
  endif()
  if(wide AND KXPI_TIER_AVX2)
    set_source_files_properties(${wide} PROPERTIES COMPILE_OPTIONS "${KXPI_AVX2_OPTIONS}")
    list(APPEND all ${wide})
  endif()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# kxpi_tier_unfused(<file>...): files of the avx2 tier whose arithmetic must
# not be fused (rounding and carry steps): built without FMA, since GCC forms
# vfmaddsub from a product and an addsub even under -ffp-contract=off.
function(kxpi_tier_unfused)
  if(KXPI_TIER_AVX2)
    foreach(f ${ARGN})
      set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/${f} APPEND PROPERTY COMPILE_OPTIONS -mno-fma)
    endforeach()
  endif()
endfunction()

# kxpi_tier_definitions(<target>): tells the target's own sources which tiers
# exist (KXPI_TIER_AVX2), for its dispatch sites and twin tests.
function(kxpi_tier_definitions target)
  if(KXPI_TIER_AVX2)
    target_compile_definitions(${target} PRIVATE KXPI_TIER_AVX2)
  endif()
endfunction()
