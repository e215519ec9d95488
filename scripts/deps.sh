#!/usr/bin/env bash
# Makes sure the tools and libraries a build needs are present.
#   scripts/deps.sh build   compiler, cmake, ninja
#   scripts/deps.sh test    the same plus GoogleTest, GMP and Google Benchmark
# As root, whatever is missing is installed with apt-get; otherwise the script
# names the Debian packages to install and fails.
set -euo pipefail

need=(cmake ninja-build g++)
if [ "${1:-build}" = test ]; then
  need+=(libgtest-dev libgmp-dev libmpfr-dev libbenchmark-dev)
fi

missing=()
for pkg in "${need[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them with:  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
