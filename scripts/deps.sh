#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes sure the tools and libraries a build needs are present.
#   scripts/deps.sh build   cmake, ninja and a C++ compiler (the one $CXX names)
#   scripts/deps.sh test    the same, then what CMake reports missing for the test
#                           configurations (test and sanitize, and their clang
#                           twins where clang++ is installed)
#   scripts/deps.sh ci      the same with clang++ required, and the optional
#                           benchmark libraries (Google Benchmark, FFTW) installed too
#   scripts/deps.sh cross   what the cross configurations need (windows, aarch64,
#                           x86-64-baseline): MinGW-w64 and wine, the aarch64 cross
#                           compiler, qemu-user, and Debian's arm64 builds of GMP,
#                           MPFR and GoogleTest (the arm64 architecture is added
#                           to dpkg for them); GoogleTest's sources for MinGW
# The tools come first, since CMake is what is asked about the rest: each test
# configuration is configured in a scratch directory, and cmake/dependencies.cmake
# prints a line "-- kxpi: missing <what> (Debian package <name>)", or
# "-- kxpi: optional ...", for each thing it does not find.
# As root with apt-get, what is missing is installed and CMake asked again;
# otherwise the script names the packages and fails.
set -euo pipefail
mode=${1:-build}
case "$mode" in build | test | ci | cross) ;; *) echo "usage: scripts/deps.sh build|test|ci|cross" >&2; exit 2 ;; esac
here=$(cd "$(dirname "$0")/.." && pwd)

updated=0
# install_packages <package>...: installs them as root with apt-get, or names them and fails.
install_packages() {
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "deps.sh: installing $*"
    export DEBIAN_FRONTEND=noninteractive
    if [ $updated -eq 0 ]; then
      apt-get update -qq
      updated=1
    fi
    apt-get install -y -qq --no-install-recommends "$@" >/dev/null
  else
    echo "deps.sh: missing Debian packages: $*" >&2
    if command -v apt-get >/dev/null; then
      echo "install them with:  sudo apt-get install $*" >&2
    else
      echo "install the same software by this system's own means" >&2
    fi
    exit 1
  fi
}

# The cross configurations: tools and the target's libraries, known by name,
# since their presets can only be configured once the cross compilers are there.
if [ "$mode" = cross ]; then
  arm64_libs=(libgmp-dev:arm64 libmpfr-dev:arm64 libgtest-dev:arm64)
  want=()
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || want+=(g++-mingw-w64-x86-64-posix)
  command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ] || want+=(wine64)
  { command -v qemu-x86_64 >/dev/null && command -v qemu-aarch64 >/dev/null; } || want+=(qemu-user)
  command -v aarch64-linux-gnu-g++ >/dev/null || want+=(g++-aarch64-linux-gnu)
  [ -f /usr/src/googletest/CMakeLists.txt ] || want+=(googletest)
  command -v objdump >/dev/null || want+=(binutils)
  for p in "${arm64_libs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || want+=("$p")
  done
  [ ${#want[@]} -gt 0 ] || exit 0
  if printf '%s\n' "${want[@]}" | grep -q ':arm64$' && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    if [ "$(id -u)" -eq 0 ]; then
      echo "deps.sh: adding the arm64 architecture to dpkg (for ${arm64_libs[*]})"
      dpkg --add-architecture arm64
    else
      echo "deps.sh: the arm64 libraries need the architecture: sudo dpkg --add-architecture arm64" >&2
    fi
  fi
  install_packages "${want[@]}"
  exit 0
fi

# The tools.
tools=()
command -v cmake >/dev/null || tools+=(cmake)
command -v ninja >/dev/null || tools+=(ninja-build)
if [ -n "${CXX:-}" ]; then
  cxx=${CXX%% *}
  if ! command -v "$cxx" >/dev/null; then
    # The Debian package of the compiler CXX names, where there is one.
    case "${cxx##*/}" in
      g++ | c++) package=g++ ;;
      clang++) package=clang ;;
      g++-[0-9]*) package=${cxx##*/} ;;
      clang++-[0-9]*) package=clang-${cxx##*clang++-} ;;
      *) package="" ;;
    esac
    # A versioned one (g++-12) must be known to apt; g++ and clang always are.
    if [ -z "$package" ] || { [ "$package" != g++ ] && [ "$package" != clang ] &&
      ! apt-cache show "$package" >/dev/null 2>&1; }; then
      echo "deps.sh: the compiler CXX names, '$cxx', is not on the PATH, and no Debian package is known to provide it" >&2
      exit 1
    fi
    echo "deps.sh: the compiler CXX names, '$cxx', is not on the PATH (Debian package $package)" >&2
    tools+=("$package")
  fi
elif ! command -v c++ >/dev/null && ! command -v g++ >/dev/null && ! command -v clang++ >/dev/null; then
  tools+=(g++)
fi
if [ "$mode" = ci ] && ! command -v clang++ >/dev/null; then
  tools+=(clang)
fi
[ ${#tools[@]} -eq 0 ] || install_packages "${tools[@]}"
[ "$mode" != build ] || exit 0

# The libraries, as CMake finds them.
presets=(test sanitize)
if command -v clang++ >/dev/null; then
  presets+=(clang-test clang-sanitize)
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kxpi_deps_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$here"

# probe: configures every preset in the scratch directory and writes the
# packages CMake names as missing to $scratch/required, the optional ones to
# $scratch/optional.  A configuration that fails for another reason is left to
# the real build to show.
probe() {
  local p
  for p in "${presets[@]}"; do
    rm -rf "${scratch:?}/$p"
    cmake --preset "$p" -B "$scratch/$p" >"$scratch/$p.log" 2>&1 &
  done
  wait
  sed -n 's/^-- kxpi: missing .* (Debian package \([^ ]*\))$/\1/p' "$scratch"/*.log | sort -u >"$scratch/required"
  sed -n 's/^-- kxpi: optional .* (Debian package \([^ ]*\))$/\1/p' "$scratch"/*.log | sort -u >"$scratch/optional"
}

probe
if [ "$mode" = ci ]; then
  read -r -a want <<<"$(cat "$scratch/required" "$scratch/optional" | tr '\n' ' ')"
else
  read -r -a want <<<"$(tr '\n' ' ' <"$scratch/required")"
fi
[ ${#want[@]} -gt 0 ] || exit 0
grep -h -e '^-- kxpi: missing ' -e '^-- kxpi: optional ' "$scratch"/*.log | sort -u | sed 's/^-- /deps.sh: CMake reports /' >&2
install_packages "${want[@]}"

probe
if [ -s "$scratch/required" ]; then
  echo "deps.sh: still missing after the installation: $(tr '\n' ' ' <"$scratch/required")" >&2
  exit 1
fi
