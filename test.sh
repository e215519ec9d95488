#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs every test, one CMake workflow (configure, build, test) per
# configuration:
#   test             Release build: unit tests and whole-run tests
#   sanitize         AddressSanitizer + UndefinedBehaviorSanitizer build,
#                    assertions on: unit tests and one sound whole run
#   native           Release build with CXXFLAGS=-march=native: the portable
#                    code must stay baseline whatever the user's flags
#   clang-test, clang-sanitize   the same as test and sanitize with clang++,
#                    where it is installed
# Exits 0 when every configuration built and passed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
bash scripts/deps.sh test || exit 1
jobs=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$CMAKE_BUILD_PARALLEL_LEVEL}

presets=(test sanitize native)
if command -v clang++ >/dev/null; then
  presets+=(clang-test clang-sanitize)
else
  echo "clang++ not found: the clang configurations are skipped"
fi

status=0
summary=()
for p in "${presets[@]}"; do
  echo "== $p =="
  if cmake --workflow --preset "$p"; then
    summary+=("$p: passed")
  else
    summary+=("$p: FAILED")
    status=1
  fi
done
echo "== all configurations =="
printf '%s\n' "${summary[@]}"
exit $status
