#!/usr/bin/env bash
# Times whole runs of kxpi: builds the Release program (and the phase
# benchmark) in build/run-times, runs the program N times (default 5) in a
# temporary directory, and prints the median, minimum and maximum of its time
# line, of the wall time and of the peak resident memory; then the share of
# each phase from bench/series.
#   bash bench/run_times.sh [N]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build="$here/build/run-times"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKXPI_BENCH=ON >/dev/null
cmake --build "$build" --target kxpi >/dev/null
have_phase_bench=0
if cmake --build "$build" --target series_bench >/dev/null 2>&1; then have_phase_bench=1; fi

work=$(mktemp -d /tmp/kxpi_times_XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

timer=""
[ -x /usr/bin/time ] && timer=/usr/bin/time
prog_s=() wall_s=() rss_kb=()
for ((i = 1; i <= runs; i++)); do
  rm -f kx_pi.txt
  if [ -n "$timer" ]; then
    "$timer" -v -o time.txt "$build/driver/kxpi" >out.txt
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (j = 1; j <= n; j++) s = s * 60 + p[j]; print s}' time.txt)
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' time.txt)
  else
    t0=$(date +%s%N)
    "$build/driver/kxpi" >out.txt
    t1=$(date +%s%N)
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f", (b - a) / 1e9}')
    rss=""
  fi
  prog=$(sed -n 's/^time is \([0-9.]*\) sec\.$/\1/p' out.txt)
  [ -n "$prog" ] || { echo "run $i: no time line"; cat out.txt; exit 1; }
  prog_s+=("$prog") wall_s+=("$wall")
  [ -n "$rss" ] && rss_kb+=("$rss")
  echo "run $i: time line $prog s, wall $wall s${rss:+, peak $rss KB}"
done

# median min max of the arguments
stats() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {printf "median %s  min %s  max %s", v[int((NR + 1) / 2)], v[1], v[NR]}'; }
echo
echo "time line (s):   $(stats "${prog_s[@]}")"
echo "wall time (s):   $(stats "${wall_s[@]}")"
if [ ${#rss_kb[@]} -gt 0 ]; then
  echo "peak RSS (KB):   $(stats "${rss_kb[@]}")"
else
  echo "peak RSS:        /usr/bin/time not installed (Debian package 'time')"
fi

echo
if [ $have_phase_bench -eq 1 ]; then
  "$build/bench/series/series_bench" "$runs"
else
  echo "phase shares: bench/series not built (Google Benchmark not found, so bench/ is skipped)"
fi
