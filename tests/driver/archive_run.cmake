# SPDX-License-Identifier: MIT
# The release archive of a build, checked as a user meets it: cpack makes it
# in a fresh directory, it is unpacked elsewhere, its documents must be there,
# and the program it holds is run from it by whole_run.cmake (a sound run: the
# digest of kx_pi.txt, the console, the exit status).
#
#   cmake -DBUILD_DIR=<build> -DCPACK=<cpack> -DARCHIVE=<file name>
#         -DPROGRAM=<path in its folder> -DDOC_DIR=<path in its folder> -DWORK_DIR=<dir> -DLINE_END=LF|CRLF
#         -DBYTES=<n> -DSHA256=<digest> -P archive_run.cmake -- [<emulator>...]
cmake_minimum_required(VERSION 3.25)
foreach(v BUILD_DIR CPACK ARCHIVE PROGRAM DOC_DIR WORK_DIR LINE_END BYTES SHA256)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "archive_run.cmake: -D${v}=... is required")
  endif()
endforeach()

# The emulator: every argument after the "--" that follows the script's name.
include(${CMAKE_CURRENT_LIST_DIR}/script_command.cmake)
kxpi_script_command(emulator)

set(packages "${WORK_DIR}/packages")
set(unpacked "${WORK_DIR}/unpacked")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${packages}" "${unpacked}")
execute_process(COMMAND "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${packages}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT EXISTS "${packages}/${ARCHIVE}")
  message(FATAL_ERROR "cpack did not make ${ARCHIVE} (status ${status}):\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${packages}/${ARCHIVE}"
  WORKING_DIRECTORY "${unpacked}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ARCHIVE} could not be unpacked")
endif()

# One folder of the archive's name, with the program and the three documents.
string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top "${ARCHIVE}")
set(root "${unpacked}/${top}")
set(missing "")
foreach(f "${PROGRAM}" "${DOC_DIR}/README.md" "${DOC_DIR}/LICENSE" "${DOC_DIR}/CHANGELOG.md")
  if(NOT EXISTS "${root}/${f}")
    list(APPEND missing "${top}/${f}")
  endif()
endforeach()
if(missing)
  file(GLOB_RECURSE found RELATIVE "${unpacked}" "${unpacked}/*")
  message(FATAL_ERROR "${ARCHIVE} lacks ${missing}\nit holds: ${found}")
endif()
message(STATUS "${ARCHIVE} holds the program and README.md, LICENSE, CHANGELOG.md")

execute_process(COMMAND ${CMAKE_COMMAND} -DWORK_DIR=${WORK_DIR}/run -DLINE_END=${LINE_END}
    -DBYTES=${BYTES} -DSHA256=${SHA256}
    -P ${CMAKE_CURRENT_LIST_DIR}/whole_run.cmake -- ${emulator} "${root}/${PROGRAM}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program from ${ARCHIVE} did not make a sound run")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
