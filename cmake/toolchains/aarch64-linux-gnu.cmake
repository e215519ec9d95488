# SPDX-License-Identifier: MIT
# aarch64 Linux with Debian's cross compiler (package g++-aarch64-linux-gnu)
# and Debian's multiarch arm64 libraries (dpkg --add-architecture arm64;
# libgmp-dev:arm64, libmpfr-dev:arm64, libgtest-dev:arm64), found under
# /usr/lib/aarch64-linux-gnu.  The tests run under qemu-aarch64 (package
# qemu-user) through CMAKE_CROSSCOMPILING_EMULATOR, without -L: the arm64
# C library of the multiarch set is where qemu looks by default, and a second
# one named with -L would be mixed with it (fork then hangs).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# pkg-config would otherwise hand out the host's x86-64 library directories.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

find_program(KXPI_QEMU_AARCH64 qemu-aarch64 DOC "qemu-aarch64, to run the aarch64 tests")
set(KXPI_EMULATOR_PACKAGE qemu-user)
if(KXPI_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KXPI_QEMU_AARCH64})
endif()
