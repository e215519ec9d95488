# SPDX-License-Identifier: MIT
# Windows x86-64 with Debian's MinGW-w64 cross compiler (package
# g++-mingw-w64-x86-64-posix).  Every program is linked statically, so an .exe
# needs no DLL beside it.  The tests run under wine (package wine64) through
# CMAKE_CROSSCOMPILING_EMULATOR, with a wine prefix of their own in the build
# tree; without wine the test configuration names what is missing.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)  # for GoogleTest's project()
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(KXPI_WINE NAMES wine64 wine HINTS /usr/lib/wine DOC "wine, to run the Windows tests")
set(KXPI_EMULATOR_PACKAGE wine64)
if(KXPI_WINE)
  # Quiet, with its own prefix, and without offering to install Mono or Gecko.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env
    WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    ${KXPI_WINE})
endif()
