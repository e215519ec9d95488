#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times whole runs of kxpi against the GMP Chudnovsky yardstick
# (bench/chudnovsky): builds the Release program, the yardstick (where GMP is
# found) and the phase benchmark in build/run-times, then runs kxpi and the
# yardstick alternately N times (default 5; the first of each pair alternates
# too), each in its own temporary directory.  Prints, for each program, the
# median, minimum and maximum of its time line, of the wall time and of the
# peak resident memory; the median of the per-pair ratios kxpi / yardstick;
# then the share of each phase from bench/series.
#   bash bench/run_times.sh [N] [--check] [--tier NAME] [--core C]
# --check also compares the first 1048556 places of the yardstick's file with
# the digits of kx_pi.txt after the first pair (and stops if they differ).
# --tier runs kxpi on that code tier (kxpi --tier NAME); --core pins both
# programs to core C (taskset).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: bash bench/run_times.sh [N] [--check] [--tier NAME] [--core C]"
runs=5 check=0 tier_args=() pin=()
while [ $# -gt 0 ]; do
  case $1 in
    --check) check=1 ;;
    --tier) [ $# -ge 2 ] || { echo "$usage"; exit 1; }; tier_args=(--tier "$2"); shift ;;
    --core) [ $# -ge 2 ] || { echo "$usage"; exit 1; }; pin=(taskset -c "$2"); shift ;;
    *[!0-9]* | "") echo "$usage"; exit 1 ;;
    *) runs=$1 ;;
  esac
  shift
done
[ "$runs" -ge 1 ] || { echo "N must be at least 1"; exit 1; }
build="$here/build/run-times"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKXPI_BENCH=ON >/dev/null
cmake --build "$build" --target kxpi >/dev/null
kxpi="$build/driver/kxpi"
yard=""
targets=$(cmake --build "$build" --target help)
if grep -q '^chudnovsky:' <<<"$targets"; then
  cmake --build "$build" --target chudnovsky >/dev/null
  yard="$build/bench/chudnovsky/chudnovsky"
fi
have_phase_bench=0
if cmake --build "$build" --target series_bench >/dev/null 2>&1; then have_phase_bench=1; fi

work=$(mktemp -d /tmp/kxpi_times_XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/kxpi" "$work/yard"

timer=""
[ -x /usr/bin/time ] && timer=/usr/bin/time

# run_one NAME DIR PROGRAM: runs PROGRAM in DIR and sets prog (its time line,
# seconds), wall (seconds, to the millisecond) and rss (peak KB, or empty).
run_one() {
  local name=$1 dir=$2 t0 t1
  shift 2
  cd "$dir"
  rm -f kx_pi.txt chud_pi.txt
  t0=$(date +%s%N)
  if [ -n "$timer" ]; then
    "$timer" -f %M -o rss.txt ${pin[@]+"${pin[@]}"} "$@" >out.txt || { echo "$name failed:"; cat out.txt; exit 1; }
  else
    ${pin[@]+"${pin[@]}"} "$@" >out.txt || { echo "$name failed:"; cat out.txt; exit 1; }
  fi
  t1=$(date +%s%N)
  wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", (b - a) / 1e9}')
  rss=""
  [ -n "$timer" ] && rss=$(tail -n 1 rss.txt)
  prog=$(sed -n 's/^time is \([0-9.]*\) sec\.$/\1/p' out.txt)
  [ -n "$prog" ] || { echo "$name: no time line"; cat out.txt; exit 1; }
  cd "$work"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

# kx_pi.txt without its layout against the yardstick's places
check_digits() {
  local kx ch
  kx=$(tail -c +6 "$work/kxpi/kx_pi.txt" | tr -d ' \n')
  ch=$(tail -c +3 "$work/yard/chud_pi.txt" | tr -d '\n' | head -c 1048556)
  if [ ${#kx} -eq 1048556 ] && [ "$kx" = "$ch" ]; then
    echo "check: the first 1048556 places of the yardstick equal kx_pi.txt's digits"
  else
    echo "check: the yardstick's places differ from kx_pi.txt's digits"
    exit 1
  fi
}

kx_prog=() kx_wall=() kx_rss=() yd_prog=() yd_wall=() yd_rss=() r_prog=() r_wall=()
for ((i = 1; i <= runs; i++)); do
  if [ -z "$yard" ] || [ $((i % 2)) -eq 1 ]; then order="kxpi yard"; else order="yard kxpi"; fi
  line="run $i:"
  for who in $order; do
    if [ "$who" = kxpi ]; then
      run_one kxpi "$work/kxpi" "$kxpi" ${tier_args[@]+"${tier_args[@]}"}
      kp=$prog kw=$wall
      kx_prog+=("$prog") kx_wall+=("$wall")
      [ -n "$rss" ] && kx_rss+=("$rss")
      line+=" kxpi $prog s (wall $wall s${rss:+, peak $rss KB})"
    elif [ -n "$yard" ]; then
      run_one yardstick "$work/yard" "$yard"
      yp=$prog yw=$wall
      yd_prog+=("$prog") yd_wall+=("$wall")
      [ -n "$rss" ] && yd_rss+=("$rss")
      line+=" yardstick $prog s (wall $wall s${rss:+, peak $rss KB})"
    fi
  done
  if [ -n "$yard" ]; then
    r=$(ratio "$kp" "$yp")
    r_prog+=("$r") r_wall+=("$(ratio "$kw" "$yw")")
    line+=" ratio $r"
  fi
  echo "$line"
  if [ $check -eq 1 ] && [ "$i" -eq 1 ]; then
    if [ -n "$yard" ]; then check_digits; else echo "check: skipped, no yardstick"; fi
  fi
done

# median (the mean of the middle two for an even count), min and max
stats() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %s  min %s  max %s", m, v[1], v[NR]}'
}
echo
echo "kxpi time line (s):        $(stats "${kx_prog[@]}")"
echo "kxpi wall time (s):        $(stats "${kx_wall[@]}")"
if [ ${#kx_rss[@]} -gt 0 ]; then
  echo "kxpi peak RSS (KB):        $(stats "${kx_rss[@]}")"
else
  echo "peak RSS:                  /usr/bin/time not installed (Debian package 'time')"
fi
if [ -n "$yard" ]; then
  echo "yardstick time line (s):   $(stats "${yd_prog[@]}")"
  echo "yardstick wall time (s):   $(stats "${yd_wall[@]}")"
  [ ${#yd_rss[@]} -gt 0 ] && echo "yardstick peak RSS (KB):   $(stats "${yd_rss[@]}")"
  echo "ratio kxpi / yardstick, time line: $(stats "${r_prog[@]}")"
  echo "ratio kxpi / yardstick, wall:      $(stats "${r_wall[@]}")"
else
  echo "ratio kxpi / yardstick:    unavailable (bench/chudnovsky not built: GMP not found)"
fi

echo
if [ $have_phase_bench -eq 1 ]; then
  "$build/bench/series/series_bench" "$runs"
else
  echo "phase shares: bench/series not built (Google Benchmark not found, so bench/ is skipped)"
fi
