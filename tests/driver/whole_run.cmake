# SPDX-License-Identifier: MIT
# One run of the program, checked from outside: in a fresh directory, its exit
# status, its standard output and standard error (every line ended by the
# platform's line end), and what it left as kx_pi.txt.  Written in CMake so
# that it runs wherever the build does, an emulated target included.
#
#   cmake -DWORK_DIR=<dir> -DLINE_END=LF|CRLF [-D<check>=<value>...]
#         -P whole_run.cmake -- <command>...
#
# <command> is the program and its arguments, with an emulator and its options
# before it where the target needs one.  The checks (texts give each line end
# as the two characters \n, and a semicolon as \x3b, since a CMake list is
# split at it):
#   STATUS        the exit status; 0 by default
#   OUT           the whole standard output, or
#   OUT_HEAD      how standard output begins, or
#   OUT_REGEX     a regular expression that standard output matches; without
#                 any of the three, the banner and then "time is <seconds> sec."
#                 and nothing else
#   ERR           the whole standard error (empty by default), or
#   ERR_REGEX     a regular expression that standard error matches
#   ROUNDOFF_MAX  standard error is "largest round-off distance <d>" with
#                 0 < d <= ROUNDOFF_MAX (a test build that reports it)
#   FILE          sound (default): a longer file left by an earlier run is
#                 replaced by the digits, BYTES bytes with SHA-256 SHA256, the
#                 line ends all LINE_END;
#                 kept: an earlier run's file stays as it was;
#                 absent: no kx_pi.txt appears;
#                 directory: a directory named kx_pi.txt is there and stays.
# Every check is made; the test fails naming each that failed.
cmake_minimum_required(VERSION 3.25)  # quoted words in if() are not variables
foreach(v WORK_DIR LINE_END)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "whole_run.cmake: -D${v}=... is required")
  endif()
endforeach()
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
if(NOT DEFINED FILE)
  set(FILE sound)
endif()
if(NOT FILE MATCHES "^(sound|kept|absent|directory)$")
  message(FATAL_ERROR "whole_run.cmake: FILE is sound, kept, absent or directory, not ${FILE}")
endif()
if(FILE STREQUAL "sound")
  foreach(v BYTES SHA256)
    if(NOT DEFINED ${v})
      message(FATAL_ERROR "whole_run.cmake: -D${v}=... is required for a sound file")
    endif()
  endforeach()
endif()

# The command: every argument after the "--" that follows the script's name.
include(${CMAKE_CURRENT_LIST_DIR}/script_command.cmake)
kxpi_script_command(command)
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

# The expected texts and the pattern with real line ends (compared after CMake's read has
# dropped the CRs; line_ends checks the bytes).
foreach(v OUT OUT_HEAD OUT_REGEX ERR ERR_REGEX)
  if(DEFINED ${v})
    string(REPLACE "\\n" "\n" ${v} "${${v}}")
    string(REPLACE "\\x3b" ";" ${v} "${${v}}")
  endif()
endforeach()
if(NOT DEFINED ERR AND NOT DEFINED ERR_REGEX AND NOT DEFINED ROUNDOFF_MAX)
  set(ERR "")
endif()

set(file "${WORK_DIR}/kx_pi.txt")
set(earlier "PI=3.\n\nan earlier run's file\n")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
if(FILE STREQUAL "sound")
  string(REPEAT "7" 3000000 junk)
  file(WRITE "${file}" "${junk}")
elseif(FILE STREQUAL "kept")
  file(WRITE "${file}" "${earlier}")
  file(SHA256 "${file}" earlier_digest)
elseif(FILE STREQUAL "directory")
  file(MAKE_DIRECTORY "${file}")
endif()

set(out_file "${WORK_DIR}.stdout")
set(err_file "${WORK_DIR}.stderr")
string(JOIN " " shown ${command})
message(STATUS "running in ${WORK_DIR}: ${shown}")
execute_process(COMMAND ${command}
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status
  OUTPUT_FILE "${out_file}"
  ERROR_FILE "${err_file}")
file(READ "${out_file}" out)
file(READ "${err_file}" err)

set(failed "")
if(NOT status STREQUAL "${STATUS}")
  list(APPEND failed "exit status ${status}, not ${STATUS}")
endif()

# Standard output and standard error: the texts, and every line end LINE_END.
foreach(stream output:out error:err)
  string(REPLACE ":" ";" stream ${stream})
  list(GET stream 0 name)
  list(GET stream 1 var)
  line_ends("${${var}_file}" ends sound)
  if(NOT sound)
    list(APPEND failed "standard ${name} has line ends other than ${LINE_END}")
  endif()
endforeach()
if(DEFINED OUT)
  if(NOT out STREQUAL OUT)
    list(APPEND failed "standard output is not the expected text")
  endif()
elseif(DEFINED OUT_HEAD)
  string(LENGTH "${OUT_HEAD}" n)
  string(SUBSTRING "${out}" 0 ${n} head)
  if(NOT head STREQUAL OUT_HEAD)
    list(APPEND failed "standard output does not begin with the expected text")
  endif()
elseif(DEFINED OUT_REGEX)
  if(NOT out MATCHES "${OUT_REGEX}")
    list(APPEND failed "standard output does not match ${OUT_REGEX}")
  endif()
else()
  string(REGEX MATCH "^kxpi: 1048556 digits of pi\ntime is [0-9]+\\.[0-9][0-9] sec\\.\n$" sound_out "${out}")
  if(NOT sound_out)
    list(APPEND failed "standard output is not the banner and the time line")
  endif()
endif()
if(DEFINED ERR AND NOT err STREQUAL ERR)
  list(APPEND failed "standard error is not the expected text")
endif()
if(DEFINED ERR_REGEX AND NOT err MATCHES "${ERR_REGEX}")
  list(APPEND failed "standard error does not match ${ERR_REGEX}")
endif()
if(DEFINED ROUNDOFF_MAX)
  if(err MATCHES "^largest round-off distance ([0-9]+\\.[0-9]+)\n$")
    set(largest ${CMAKE_MATCH_1})
    message(STATUS "largest round-off distance ${largest}")
    if(NOT largest GREATER 0 OR largest GREATER ROUNDOFF_MAX)
      list(APPEND failed "largest round-off distance ${largest}, not in (0, ${ROUNDOFF_MAX}]")
    endif()
  else()
    list(APPEND failed "standard error does not report the largest round-off distance")
  endif()
endif()

if(FILE STREQUAL "sound")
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
elseif(FILE STREQUAL "kept")
  if(NOT EXISTS "${file}")
    list(APPEND failed "the earlier kx_pi.txt was removed")
  else()
    file(SHA256 "${file}" digest)
    if(NOT digest STREQUAL earlier_digest)
      list(APPEND failed "the earlier kx_pi.txt was changed")
    endif()
  endif()
elseif(FILE STREQUAL "absent")
  if(EXISTS "${file}")
    list(APPEND failed "a kx_pi.txt was created")
  endif()
elseif(NOT IS_DIRECTORY "${file}")
  list(APPEND failed "the directory named kx_pi.txt is gone")
endif()

if(failed)
  list(JOIN failed "\n  " failed)
  message(FATAL_ERROR "run failed:\n  ${failed}\nstandard output:\n${out}\nstandard error:\n${err}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}" "${out_file}" "${err_file}")
message(STATUS "as expected: ${out}")
