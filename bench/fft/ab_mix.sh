#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A/B of two builds of the FFT layer (two copies of libkxpi_fft.a, e.g. from
# two commits' build/test/fft/), timed in one binary by bench/fft/ab_mix.cpp,
# pinned to one core, on the best tier both run or on the tier named by its
# number (0 portable, 1 avx2, 2 avx512).  Prints per-size medians and the
# call-weighted ratio B/A.
#   bash bench/fft/ab_mix.sh A.a B.a [reps] [core] [tier]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: bash bench/fft/ab_mix.sh A.a B.a [reps] [core] [tier]"; exit 1; }
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every defined global symbol of a library, prefixed, so two copies link together.
rename() {
  nm --defined-only -g "$1" | awk -v p="$2" 'NF == 3 && $2 ~ /[TWVBDRu]/ {print $3, p $3}' | sort -u >"$work/$2.syms"
  objcopy --redefine-syms="$work/$2.syms" "$1" "$work/lib$2.a"
}
rename "$1" a_
rename "$2" b_
g++ -O2 -std=c++20 -Wall -Wextra -I "$here" "$here/bench/fft/ab_mix.cpp" "$work/liba_.a" "$work/libb_.a" -lm -o "$work/ab_mix"
taskset -c "${4:-7}" "$work/ab_mix" "${3:-11}" ${5:+"$5"}
