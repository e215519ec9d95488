# SPDX-License-Identifier: MIT
# One whole run of the program, checked from outside: in a fresh directory,
# exit status 0, the console output (the banner, then the time line, nothing
# else), and kx_pi.txt: its size, its line ends (all of them the platform's)
# and its SHA-256.  Written in CMake so that it runs wherever the build does,
# an emulated target included.
#
#   cmake -DWORK_DIR=<dir> -DLINE_END=LF|CRLF -DBYTES=<n> -DSHA256=<hex>
#         -P whole_run.cmake <command>...
#
# <command> is the program, with an emulator and its options before it where
# the target needs one.  Every check is made; the test fails naming each that
# failed.
foreach(v WORK_DIR LINE_END BYTES SHA256)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "whole_run.cmake: -D${v}=... is required")
  endif()
endforeach()

# The command: every argument after the script's name (the one after -P).
set(command "")
set(first -1)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(first EQUAL -1 AND CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR first "${i} + 2")
  elseif(NOT first EQUAL -1 AND i GREATER_EQUAL first)
    list(APPEND command "${CMAKE_ARGV${i}}")
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "whole_run.cmake: no command after the script's name")
endif()

if(NOT LINE_END MATCHES "^(LF|CRLF)$")
  message(FATAL_ERROR "whole_run.cmake: LINE_END is LF or CRLF, not ${LINE_END}")
endif()

# line_ends(<file> <count var> <sound var>): the number of LINE_END line ends
# in the file, and whether it has no other CR or LF.  Counted on the bytes:
# CMake's text reads drop CRs.
function(line_ends file count_var sound_var)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" " \\1" bytes "${hex}")
  string(REGEX MATCHALL " 0d 0a" crlf "${bytes}")
  string(REGEX MATCHALL " 0a" lf "${bytes}")
  string(REGEX MATCHALL " 0d" cr "${bytes}")
  list(LENGTH crlf n_crlf)
  list(LENGTH lf n_lf)
  list(LENGTH cr n_cr)
  if(LINE_END STREQUAL "CRLF")
    set(${count_var} ${n_crlf} PARENT_SCOPE)
    if(n_lf EQUAL n_crlf AND n_cr EQUAL n_crlf)
      set(${sound_var} ON PARENT_SCOPE)
    else()
      set(${sound_var} OFF PARENT_SCOPE)
    endif()
  else()
    set(${count_var} ${n_lf} PARENT_SCOPE)
    if(n_cr EQUAL 0)
      set(${sound_var} ON PARENT_SCOPE)
    else()
      set(${sound_var} OFF PARENT_SCOPE)
    endif()
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(out_file "${WORK_DIR}.stdout")
string(JOIN " " shown ${command})
message(STATUS "running in ${WORK_DIR}: ${shown}")
execute_process(COMMAND ${command}
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status
  OUTPUT_FILE "${out_file}"
  ERROR_VARIABLE err)

set(failed "")
if(NOT status STREQUAL "0")
  list(APPEND failed "exit status ${status}, not 0")
endif()
# The output must be exactly the two lines, each ended by LINE_END.
file(READ "${out_file}" out)
line_ends("${out_file}" out_ends out_sound)
string(REGEX MATCH "^kxpi: 1048556 digits of pi\ntime is [0-9]+\\.[0-9][0-9] sec\\.\n$" sound "${out}")
if(NOT sound OR NOT out_sound OR NOT out_ends EQUAL 2)
  list(APPEND failed "the output is not the banner and the time line, each with a ${LINE_END} line end")
endif()

set(file "${WORK_DIR}/kx_pi.txt")
if(NOT EXISTS "${file}")
  list(APPEND failed "no kx_pi.txt")
else()
  file(SIZE "${file}" size)
  if(NOT size EQUAL BYTES)
    list(APPEND failed "kx_pi.txt has ${size} bytes, not ${BYTES}")
  endif()
  line_ends("${file}" ends ends_sound)
  if(NOT ends EQUAL 22022)
    list(APPEND failed "kx_pi.txt has ${ends} ${LINE_END} line ends, not 22022")
  endif()
  if(NOT ends_sound)
    list(APPEND failed "kx_pi.txt has line ends other than ${LINE_END}")
  endif()
  file(READ "${file}" head LIMIT 40)
  if(NOT head MATCHES "^PI=3\\.\r?\n\r?\n1415926535 8979323846 ")
    list(APPEND failed "kx_pi.txt does not begin with the header and the first digits")
  endif()
  file(SHA256 "${file}" digest)
  if(NOT digest STREQUAL SHA256)
    list(APPEND failed "SHA-256 of kx_pi.txt is ${digest}, not ${SHA256}")
  endif()
endif()

if(failed)
  list(JOIN failed "\n  " failed)
  message(FATAL_ERROR "whole run failed:\n  ${failed}\nstandard output:\n${out}\nstandard error:\n${err}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}" "${out_file}")
message(STATUS "sound: ${out}")
