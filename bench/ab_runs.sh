#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A/B of two kxpi programs (for example two commits' Release builds) by whole
# runs, alternated A B B A in each round, pinned to one core, each run in a
# temporary directory of its own.  Prints each round's ratio B/A of the summed
# wall times, then the median of those ratios.  Checks that both programs
# wrote the same kx_pi.txt.  Given a yardstick program Y (such as
# build/run-times/bench/chudnovsky/chudnovsky), each round runs Y A B B A Y and
# also gives A/Y and B/Y, the before and after against the yardstick.
#   bash bench/ab_runs.sh A B [rounds] [core] [Y]
set -euo pipefail
usage="usage: bash bench/ab_runs.sh A B [rounds] [core] [yardstick]"
[ $# -ge 2 ] || { echo "$usage"; exit 1; }
a=$(realpath "$1") b=$(realpath "$2") rounds=${3:-10} core=${4:-7} y=""
[ $# -lt 5 ] || y=$(realpath "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/a" "$work/b" "$work/y"

# run PROGRAM DIR: the wall time of one run in seconds.
run() {
  local t0 t1
  t0=$(date +%s.%N)
  (cd "$2" && taskset -c "$core" "$1" >/dev/null)
  t1=$(date +%s.%N)
  awk -v x="$t0" -v y="$t1" 'BEGIN {print y - x}'
}
# ratio X1 X2 Y1 Y2: (X1 + X2) / (Y1 + Y2).
ratio() { awk -v p="$1" -v q="$2" -v r="$3" -v s="$4" 'BEGIN {print (p + q) / (r + s)}'; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

ba=() ay=() by=()
for ((i = 1; i <= rounds; ++i)); do
  [ -z "$y" ] || y1=$(run "$y" "$work/y")
  a1=$(run "$a" "$work/a") b1=$(run "$b" "$work/b") b2=$(run "$b" "$work/b") a2=$(run "$a" "$work/a")
  [ -z "$y" ] || y2=$(run "$y" "$work/y")
  ba+=("$(ratio "$b1" "$b2" "$a1" "$a2")")
  printf 'round %2d: A %.4f %.4f  B %.4f %.4f  B/A %.4f' "$i" "$a1" "$a2" "$b1" "$b2" "${ba[-1]}"
  if [ -n "$y" ]; then
    ay+=("$(ratio "$a1" "$a2" "$y1" "$y2")") by+=("$(ratio "$b1" "$b2" "$y1" "$y2")")
    printf '  Y %.4f %.4f  A/Y %.4f  B/Y %.4f' "$y1" "$y2" "${ay[-1]}" "${by[-1]}"
  fi
  echo
  if [ "$i" -eq 1 ] && ! cmp -s "$work/a/kx_pi.txt" "$work/b/kx_pi.txt"; then
    echo "the two programs wrote different files"
    exit 1
  fi
done
printf 'median B/A over %d rounds: %.4f\n' "$rounds" "$(printf '%s\n' "${ba[@]}" | median)"
if [ -n "$y" ]; then
  printf 'median A/Y: %.4f  median B/Y: %.4f\n' "$(printf '%s\n' "${ay[@]}" | median)" "$(printf '%s\n' "${by[@]}" | median)"
fi
