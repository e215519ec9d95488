#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs every test, one CMake workflow (configure, build, test) per
# configuration:
#   test             Release build: unit tests and whole-run tests
#   sanitize         AddressSanitizer + UndefinedBehaviorSanitizer build,
#                    assertions on: unit tests and one sound whole run
#   native           Release build with CXXFLAGS=-march=native: the portable
#                    code must stay baseline whatever the user's flags
#   tsan             the program under ThreadSanitizer, four jobs of two runs
#   clang-test, clang-sanitize   the same as test and sanitize with clang++,
#                    where it is installed
# With --cross, then the cross configurations too (what CI runs; scripts/deps.sh
# cross installs their tools):
#   windows          Windows x86-64 with MinGW-w64, the tests that need neither
#                    GMP nor MPFR and the whole runs under wine
#   aarch64          aarch64 Linux: unit and whole-run tests under qemu-aarch64
#   x86-64-baseline  the Release program under qemu-x86_64 on a CPU without AVX
#                    and on one with AVX2, and the scan for instructions beyond
#                    baseline x86-64
# Exits 0 when every configuration built and passed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
cross=0
case "${1:-}" in
  "") ;;
  --cross) cross=1 ;;
  *) echo "usage: bash test.sh [--cross]" >&2; exit 2 ;;
esac
bash scripts/deps.sh test || exit 1
[ $cross -eq 0 ] || bash scripts/deps.sh cross || exit 1
jobs=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$CMAKE_BUILD_PARALLEL_LEVEL}

presets=(test sanitize native tsan)
if command -v clang++ >/dev/null; then
  presets+=(clang-test clang-sanitize)
else
  echo "clang++ not found: the clang configurations are skipped"
fi
[ $cross -eq 0 ] || presets+=(windows aarch64)

status=0
summary=()
# x86-64-baseline spends its time in emulated whole runs of one thread each
# (about a minute each): it runs beside the other configurations, its output
# kept in build/x86-64-baseline.log and shown at the end.
if [ $cross -eq 1 ]; then
  mkdir -p build
  baseline_log=build/x86-64-baseline.log
  echo "== x86-64-baseline (beside the others, output in $baseline_log) =="
  cmake --workflow --preset x86-64-baseline >"$baseline_log" 2>&1 &
  baseline_pid=$!
fi
for p in "${presets[@]}"; do
  echo "== $p =="
  if cmake --workflow --preset "$p"; then
    summary+=("$p: passed")
  else
    summary+=("$p: FAILED")
    status=1
  fi
done
if [ $cross -eq 1 ]; then
  wait $baseline_pid
  baseline_status=$?
  echo "== x86-64-baseline =="
  cat "$baseline_log"
  if [ $baseline_status -eq 0 ]; then
    summary+=("x86-64-baseline: passed")
  else
    summary+=("x86-64-baseline: FAILED")
    status=1
  fi
fi
echo "== all configurations =="
printf '%s\n' "${summary[@]}"
exit $status
