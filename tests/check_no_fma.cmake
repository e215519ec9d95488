# SPDX-License-Identifier: MIT
# cmake -DOBJDUMP=<objdump> -DARCH=<x86_64|other> -DOBJECTS=<a|b|...> -P check_no_fma.cmake
#
# Fails when any of the objects holds a fused multiply-add: the portable
# objects (which must stay baseline code whatever CXXFLAGS add) and the wide
# rounding and carry objects (whose doubles must be the portable ones).  Flags
# are not proof: GCC's vectoriser forms fused multiply-adds from a product
# and an addition even under -ffp-contract=off, so the machine code is read.
if(NOT OBJDUMP OR NOT OBJECTS)
  message(FATAL_ERROR "check_no_fma.cmake needs OBJDUMP and OBJECTS")
endif()
if(ARCH STREQUAL "x86_64")
  set(fused "[ \t]vfn?m(add|sub)[a-z0-9]*[ \t]")
else()
  set(fused "[ \t](fn?madd|fn?msub|fmla|fmls)[ \t]")
endif()
string(REPLACE "|" ";" objects "${OBJECTS}")
set(bad "")
set(count 0)
foreach(obj ${objects})
  math(EXPR count "${count} + 1")
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${obj} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${obj}")
  endif()
  string(REGEX MATCHALL "${fused}" hits "${text}")
  list(LENGTH hits n)
  if(n GREATER 0)
    list(GET hits 0 first)
    string(APPEND bad "  ${obj}: ${n} fused multiply-adds (first:${first})\n")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "fused multiply-adds where none may be:\n${bad}")
endif()
message(STATUS "no fused multiply-add in ${count} objects")
