# SPDX-License-Identifier: MIT
# What this configuration needs from the machine, found the way CMake finds
# things (config packages, pkg-config's answer as a hint, the usual prefixes;
# CMAKE_PREFIX_PATH reaches anywhere else).
#
# Each thing that is not found gets one line of its own,
#   -- kxpi: missing <what> (Debian package <name>)
#   -- kxpi: optional <what> not found, <consequence> (Debian package <name>)
# and when anything required is missing the configuration stops with one error
# naming all of it.  scripts/deps.sh reads these lines to know what to install.
#
# A cross build (a toolchain file from cmake/toolchains/) may have no GMP or
# MPFR for its target: with KXPI_ORACLES_OPTIONAL the test suites that need
# them are left out, each named by tests/CMakeLists.txt, and the others run.
# It gets GoogleTest from the sources at KXPI_GTEST_SOURCE when the target has
# no build of it, and needs CMAKE_CROSSCOMPILING_EMULATOR to run its tests.

# kxpi_missing(<what> <package>): records a required thing that is absent.
function(kxpi_missing what package)
  message(STATUS "kxpi: missing ${what} (Debian package ${package})")
  set_property(GLOBAL APPEND PROPERTY KXPI_MISSING "${what} (${package})")
endfunction()

# kxpi_optional(<what> <consequence> <package>): notes an optional thing that is absent.
function(kxpi_optional what consequence package)
  message(STATUS "kxpi: optional ${what} not found, ${consequence} (Debian package ${package})")
endfunction()

find_package(PkgConfig QUIET)

# kxpi_find_c_library(<prefix> <pkg-config module> <header> <library>):
# caches <prefix>_INCLUDE_DIR and <prefix>_LIBRARY, sets <prefix>_FOUND and,
# when found, defines the imported target kxpi::<pkg-config module>.
function(kxpi_find_c_library prefix module header library)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(PC_${prefix} QUIET ${module})
  endif()
  find_path(${prefix}_INCLUDE_DIR ${header} HINTS ${PC_${prefix}_INCLUDE_DIRS})
  find_library(${prefix}_LIBRARY ${library} HINTS ${PC_${prefix}_LIBRARY_DIRS})
  if(${prefix}_INCLUDE_DIR AND ${prefix}_LIBRARY)
    add_library(kxpi::${module} UNKNOWN IMPORTED GLOBAL)
    set_target_properties(kxpi::${module} PROPERTIES
      IMPORTED_LOCATION "${${prefix}_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${${prefix}_INCLUDE_DIR}")
    set(${prefix}_FOUND TRUE PARENT_SCOPE)
  else()
    set(${prefix}_FOUND FALSE PARENT_SCOPE)
  endif()
endfunction()

# GMP is the oracle for integer products, reciprocals and conversions, and the
# yardstick of the multi-precision, division and whole-run benchmarks.
if(KXPI_TESTS OR KXPI_BENCH)
  kxpi_find_c_library(GMP gmp gmp.h gmp)
endif()

option(KXPI_ORACLES_OPTIONAL "Tests: leave out the suites whose oracles (GMP, MPFR) the target lacks, instead of stopping" OFF)
set(KXPI_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources, built with the cross compiler when the target has no GoogleTest")

if(KXPI_TESTS)
  find_package(GTest QUIET)
  set(KXPI_GTEST_FROM_SOURCE OFF)
  if(NOT GTest_FOUND)
    if(CMAKE_CROSSCOMPILING AND EXISTS ${KXPI_GTEST_SOURCE}/CMakeLists.txt)
      set(KXPI_GTEST_FROM_SOURCE ON)
      message(STATUS "kxpi: GoogleTest built from ${KXPI_GTEST_SOURCE} with the cross compiler")
    else()
      kxpi_missing("GoogleTest" libgtest-dev)
    endif()
  endif()
  # MPFR is the oracle for the three arctangent evaluations.
  kxpi_find_c_library(MPFR mpfr mpfr.h mpfr)
  foreach(oracle GMP MPFR)
    if(NOT ${oracle}_FOUND)
      string(TOLOWER ${oracle} lower)
      if(KXPI_ORACLES_OPTIONAL)
        message(STATUS "kxpi: no ${oracle} for this target: the test suites that need it are left out")
      else()
        kxpi_missing("${oracle}" lib${lower}-dev)
      endif()
    endif()
  endforeach()
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    if(KXPI_EMULATOR_PACKAGE)
      kxpi_missing("an emulator of the target to run the tests" ${KXPI_EMULATOR_PACKAGE})
    else()
      set_property(GLOBAL APPEND PROPERTY KXPI_MISSING "an emulator of the target (CMAKE_CROSSCOMPILING_EMULATOR)")
    endif()
  endif()
  # wine makes its prefix on first use.  Two test programs started together
  # against a prefix not yet made race to make it, and the loser stops with
  # status 1 before running (the build lists tests that way, several at once).
  # Make the prefix here, once, and wait for its server to end.
  if(KXPI_WINE AND NOT EXISTS ${CMAKE_BINARY_DIR}/wine-prefix/system.reg)
    find_program(KXPI_WINESERVER NAMES wineserver64 wineserver HINTS /usr/lib/wine)
    message(STATUS "kxpi: making the wine prefix ${CMAKE_BINARY_DIR}/wine-prefix")
    execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
      RESULT_VARIABLE wine_status OUTPUT_QUIET ERROR_QUIET TIMEOUT 300)
    if(KXPI_WINESERVER)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
        ${KXPI_WINESERVER} -w TIMEOUT 120)
    endif()
    if(NOT EXISTS ${CMAKE_BINARY_DIR}/wine-prefix/system.reg)
      message(FATAL_ERROR "kxpi: wine could not make its prefix in ${CMAKE_BINARY_DIR}/wine-prefix (${wine_status})")
    endif()
  endif()
endif()

if(KXPI_BENCH)
  find_package(benchmark CONFIG QUIET)
  if(NOT benchmark_FOUND)
    kxpi_optional("Google Benchmark" "benchmarks skipped" libbenchmark-dev)
  endif()
  if(NOT GMP_FOUND AND NOT KXPI_TESTS)
    kxpi_optional("GMP" "the benchmarks against GMP and the whole-run yardstick skipped" libgmp-dev)
  endif()
  # FFTW is a yardstick for the transform benchmark only.  The cache names
  # are the ones bench/fft looks under.
  find_path(FFTW3_INCLUDE_DIR fftw3.h)
  find_library(FFTW3_LIBRARY fftw3)
  if(NOT (FFTW3_INCLUDE_DIR AND FFTW3_LIBRARY))
    kxpi_optional("FFTW" "the transform benchmark runs without its yardstick" libfftw3-dev)
  endif()
endif()

if(KXPI_SANITIZE)
  # The sanitizer runtimes ship apart from the compiler on some systems.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=address,undefined")
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=address,undefined")
  check_cxx_source_compiles("int main() { return 0; }" KXPI_SANITIZERS_LINK)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT KXPI_SANITIZERS_LINK)
    unset(KXPI_SANITIZERS_LINK CACHE)  # looked at again on the next configure
    string(REGEX MATCH "^[0-9]+" major "${CMAKE_CXX_COMPILER_VERSION}")
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      kxpi_missing("the address and undefined-behaviour sanitizer runtimes of clang++ ${major}" libclang-rt-${major}-dev)
    else()
      kxpi_missing("the address and undefined-behaviour sanitizer runtimes of g++ ${major}" libgcc-${major}-dev)
    endif()
  endif()
endif()

get_property(missing GLOBAL PROPERTY KXPI_MISSING)
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR
    "This configuration needs, and the machine lacks: ${missing}.\n"
    "Install them (on Debian, as root: bash scripts/deps.sh test installs them), "
    "or name where they are with -DCMAKE_PREFIX_PATH=...")
endif()
