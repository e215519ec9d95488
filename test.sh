#!/usr/bin/env bash
# Builds and runs every test: the Release build (unit tests and whole-run tests)
# and the AddressSanitizer + UndefinedBehaviorSanitizer build (unit tests, assertions on).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
bash scripts/deps.sh test || exit 1
jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset test >/dev/null && cmake --build --preset test -j "$jobs" || exit 1
cmake --preset sanitize >/dev/null && cmake --build --preset sanitize -j "$jobs" || exit 1

status=0
echo "== Release build =="
ctest --test-dir build/test --output-on-failure -j "$jobs" || status=1
echo "== Sanitizer build =="
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" || status=1
exit $status
