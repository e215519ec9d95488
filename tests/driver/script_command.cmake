# SPDX-License-Identifier: MIT
# kxpi_script_command(<var>): the arguments given to a script run with
# "cmake ... -P <script> -- <argument>...", those after the "--" that follows
# the script's name (without it cmake itself would take an argument such as
# --version).  Stops if the "--" is missing.
function(kxpi_script_command var)
  set(command "")
  set(first -1)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(i RANGE ${last})
    if(first EQUAL -1 AND CMAKE_ARGV${i} STREQUAL "-P")
      math(EXPR first "${i} + 2")
      if(first GREATER last OR NOT CMAKE_ARGV${first} STREQUAL "--")
        message(FATAL_ERROR "the command must follow -- after the script's name")
      endif()
    elseif(NOT first EQUAL -1 AND i GREATER first)
      list(APPEND command "${CMAKE_ARGV${i}}")
    endif()
  endforeach()
  set(${var} "${command}" PARENT_SCOPE)
endfunction()
