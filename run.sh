#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds kxpi (Release, in build/release beside the sources) and runs it in the
# current directory, which receives kx_pi.txt.  Arguments go to the program
# (bash run.sh --repeat 5, bash run.sh --version).
# The build is quiet when it works and shows its output, the compiler's errors
# among it, when it fails.  CXX names the compiler (CXX=clang++ bash run.sh);
# without it the build takes the first of c++, g++ and clang++ on the PATH, as
# CMake would.  When build/release was made with another compiler it is
# configured afresh, so a plain run after CXX=clang++ goes back to c++.
# Under sudo the build runs as the user who called sudo, so that build/ stays
# theirs; the program itself runs as root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="$here/build/release"

bash "$here/scripts/deps.sh" build

# can_write [user]: whether the user (default: this one) can create or write build/release.
can_write() {
  local d="$build"
  while [ ! -e "$d" ]; do d=$(dirname "$d"); done
  if [ $# -gt 0 ]; then sudo -u "$1" test -w "$d"; else [ -w "$d" ]; fi
}

builder=""
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ] && command -v sudo >/dev/null; then
  if can_write "$SUDO_USER"; then
    builder=$SUDO_USER
  else
    echo "run.sh: $SUDO_USER cannot write $build, so it is built as root and belongs to root" >&2
  fi
elif ! can_write; then
  echo "run.sh: $(id -un) cannot write $build (an earlier run as root may have left it);" >&2
  echo "remove it with:  sudo rm -rf $here/build" >&2
  exit 1
fi

# as_builder <command>...: runs the command as the user the build belongs to.
as_builder() {
  if [ -n "$builder" ]; then
    sudo -u "$builder" env PATH="$PATH" ${CXX:+"CXX=$CXX"} "$@"
  else
    "$@"
  fi
}

# Without CXX, the compiler CMake would look for first; named, so that a build
# made with another (an earlier CXX=clang++) is seen below and set afresh.
if [ -z "${CXX:-}" ]; then
  for c in c++ g++ clang++; do
    if command -v "$c" >/dev/null; then
      export CXX=$c
      break
    fi
  done
fi

fresh=()
if [ -n "${CXX:-}" ] && [ -f "$build/CMakeCache.txt" ]; then
  want=$(command -v "${CXX%% *}" || true)
  have=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  if [ "$(readlink -f "$want")" != "$(readlink -f "$have")" ]; then
    fresh=(--fresh)
  fi
fi

if ! out=$(as_builder cmake -S "$here" --preset release ${fresh[@]+"${fresh[@]}"} 2>&1); then
  printf '%s\n' "$out" >&2
  echo "run.sh: configuring the build failed (CMake's output is above)" >&2
  exit 1
fi
if ! out=$(as_builder cmake --build "$build" --target kxpi 2>&1); then
  printf '%s\n' "$out" | grep -v '^\[[0-9]*/[0-9]*\] ' >&2  # the failures, without the progress lines
  echo "run.sh: the build failed (the compiler's output is above)" >&2
  exit 1
fi
exec "$build/driver/kxpi" "$@"
