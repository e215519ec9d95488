#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the stronger transform yardstick: FFTW 3.3.10 from Debian's source
# package, double precision, with the codelets of every x86 SIMD set it
# carries (SSE2, AVX, AVX2, AVX-512, and FMA taken as the machine's natural
# operation), where Debian's libfftw3 has SSE2 and AVX only.
#
#   bash bench/fftw_full.sh [dir]      (default: build/fftw-full beside the sources)
#
# Installs dir/lib/libfftw3.so.3 and prints its path.  Quiet when it works; on
# a failure it shows the tail of dir/build.log.  Run again, it does nothing
# once the library is there for the same options (dir/options records them);
# the fetched sources stay in dir/src.
#
# The sources come through apt-get source with a deb-src entry of its own
# under a temporary apt directory (lists, cache and sources list there), so
# the machine's apt configuration is neither read for sources nor changed.
# Needs dpkg-dev (dpkg-source), make and a C compiler; no root.
#
# FFTW's own optimisation flags are kept (no CFLAGS given: its configure picks
# them; none reassociates).  The library is linked with -Bsymbolic so that its
# calls to its own functions stay inside it: bench/fft loads it with dlopen
# beside Debian's libfftw3, whose symbols have the same names.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build/fftw-full}
version=3.3.10-1
mirror=${KXPI_DEBIAN_MIRROR:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
options="--enable-sse2 --enable-avx --enable-avx2 --enable-avx512 --enable-fma --enable-shared --disable-static --disable-fortran"
lib=$dir/lib/libfftw3.so.3

if [ -e "$lib" ] && [ "$(cat "$dir/options" 2>/dev/null)" = "$version $options" ]; then
  echo "$lib"
  exit 0
fi
for tool in apt-get dpkg-source make cc; do
  command -v "$tool" >/dev/null || { echo "fftw_full.sh: $tool not found (Debian packages apt, dpkg-dev, make, gcc)"; exit 1; }
done
mkdir -p "$dir/src"
dir=$(cd "$dir" && pwd)
lib=$dir/lib/libfftw3.so.3
log=$dir/build.log
: >"$log"
fail() {
  echo "fftw_full.sh: $1 failed; the end of $log:"
  tail -n 30 "$log"
  exit 1
}

src=$dir/src/fftw3-3.3.10
if [ ! -e "$src/configure" ]; then
  apt=$(mktemp -d)
  trap 'rm -rf "$apt"' EXIT
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
  echo "deb-src [signed-by=$keyring] $mirror bookworm main" >"$apt/sources.list"
  # The _apt user fetches into these when apt-get runs as root.
  chmod -R a+rwx "$apt"
  aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
           -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  apt-get "${aptopts[@]}" update >>"$log" 2>&1 || fail "apt-get update (own deb-src list)"
  rm -rf "$src"
  (cd "$dir/src" && apt-get "${aptopts[@]}" source "fftw3=$version") >>"$log" 2>&1 || fail "apt-get source fftw3=$version"
  [ -e "$src/configure" ] || fail "unpacking fftw3"
fi

rm -rf "$dir/obj" "$dir/lib" "$dir/include" "$dir/options"
mkdir -p "$dir/obj"
(cd "$dir/obj" && "$src/configure" --prefix="$dir" $options LDFLAGS=-Wl,-Bsymbolic) >>"$log" 2>&1 || fail "configure"
make -C "$dir/obj" -j "$(nproc)" >>"$log" 2>&1 || fail "make"
make -C "$dir/obj" install >>"$log" 2>&1 || fail "make install"
# The codelets of the wide sets must be in the library, and its own calls bound inside it.
# (grep -c reads to the end, so no writer is cut off by a pipe closed early.)
nm -D --defined-only "$lib" | grep -c '_avx512$' >/dev/null || fail "the AVX-512 codelet check"
nm -D --defined-only "$lib" | grep -c '_avx2$' >/dev/null || fail "the AVX2 codelet check"
readelf -d "$lib" | grep -c SYMBOLIC >/dev/null || fail "the -Bsymbolic check"
echo "$version $options" >"$dir/options"
echo "$lib"
