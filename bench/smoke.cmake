# SPDX-License-Identifier: MIT
# Smoke run of one benchmark program (CTest label "bench"): it must exit with
# status 0 and its output must show that it ran to its end.  Nothing about
# speed is checked.
#
#   cmake -DPROG=<program> [-DARG=<one argument>] [-DEND=<regex>] [-DGBENCH=ON] -P smoke.cmake
#
# END is a regular expression that only the program's last lines print.  With
# GBENCH (a Google Benchmark program) the end is the last name that
# --benchmark_list_tests gives, which the run prints when it reaches it.
if(GBENCH)
  execute_process(COMMAND ${PROG} --benchmark_list_tests=true RESULT_VARIABLE rc OUTPUT_VARIABLE names)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROG} --benchmark_list_tests: exit status ${rc}")
  endif()
  string(STRIP "${names}" names)
  string(REGEX REPLACE "^.*\n" "" last "${names}")
  string(REGEX REPLACE "([][+.*?^$()|\\\\])" "\\\\\\1" END "${last} ")
endif()
if(DEFINED ARG)
  execute_process(COMMAND ${PROG} ${ARG} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  execute_process(COMMAND ${PROG} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROG}: exit status ${rc}")
endif()
string(REGEX MATCH "(^|\n)${END}" seen "${out}")
if(NOT seen)
  message(FATAL_ERROR "${PROG}: exited early, its output has no line matching '${END}'")
endif()
