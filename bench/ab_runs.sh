#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A/B of two kxpi programs (for example two commits' Release builds) by whole
# runs, alternated A B B A in each round, pinned to one core, each run in a
# temporary directory of its own.  Prints each round's ratio B/A of the summed
# wall times, then the median of those ratios.  Checks that both programs
# wrote the same kx_pi.txt.
#   bash bench/ab_runs.sh A B [rounds] [core]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: bash bench/ab_runs.sh A B [rounds] [core]"; exit 1; }
a=$(realpath "$1") b=$(realpath "$2") rounds=${3:-10} core=${4:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/a" "$work/b"

# run PROGRAM DIR: the wall time of one run in seconds.
run() {
  local t0 t1
  t0=$(date +%s.%N)
  (cd "$2" && taskset -c "$core" "$1" >/dev/null)
  t1=$(date +%s.%N)
  awk -v x="$t0" -v y="$t1" 'BEGIN {print y - x}'
}

ratios=()
for ((i = 1; i <= rounds; ++i)); do
  a1=$(run "$a" "$work/a") b1=$(run "$b" "$work/b") b2=$(run "$b" "$work/b") a2=$(run "$a" "$work/a")
  r=$(awk -v a1="$a1" -v a2="$a2" -v b1="$b1" -v b2="$b2" 'BEGIN {print (b1 + b2) / (a1 + a2)}')
  printf 'round %2d: A %.4f %.4f  B %.4f %.4f  B/A %.4f\n' "$i" "$a1" "$a2" "$b1" "$b2" "$r"
  ratios+=("$r")
  if [ "$i" -eq 1 ] && ! cmp -s "$work/a/kx_pi.txt" "$work/b/kx_pi.txt"; then
    echo "the two programs wrote different files"
    exit 1
  fi
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
printf 'median B/A over %d rounds: %.4f\n' "$rounds" "$median"
