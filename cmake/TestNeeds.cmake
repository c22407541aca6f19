# What the tests look for on this machine and may not find (a program, a
# folder of data, an emulator), and what skips without it.  Configuration
# prints one line for each that is missing, naming the Debian package that
# brings it; ctest prints the same lines again after its summary
# (CTestCustom.cmake runs tests/missing_note.cmake), checked anew then,
# since something may have been installed in between.
#
#   ulpx_test_needs(PROGRAM <name or path> PACKAGE <Debian package> SKIPS <what skips>)
#   ulpx_test_needs(FOLDER <path> ADVICE <how to get it> SKIPS <what skips>)
#
# Included in a project it records the need; tests/missing_note.cmake
# includes it to check the recorded ones.

# Whether a program or folder is there; `found` is set in the caller.
function(ulpx_test_need_met kind what)
  if(kind STREQUAL "FOLDER")
    set(met FALSE)
    if(IS_DIRECTORY "${what}")
      set(met TRUE)
    endif()
  elseif(IS_ABSOLUTE "${what}")
    set(met FALSE)
    if(EXISTS "${what}" AND NOT IS_DIRECTORY "${what}")
      set(met TRUE)
    endif()
  else()
    # The tests look on PATH alone, and so does this.
    find_program(where NAMES "${what}" NO_CACHE NO_PACKAGE_ROOT_PATH NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH
                 NO_CMAKE_SYSTEM_PATH NO_CMAKE_INSTALL_PREFIX NO_CMAKE_FIND_ROOT_PATH)
    set(met FALSE)
    if(where)
      set(met TRUE)
    endif()
  endif()
  set(found ${met} PARENT_SCOPE)
endfunction()

# The line that says what is missing and what skips, or nothing.
function(ulpx_test_need_line kind what help skips)
  ulpx_test_need_met(${kind} "${what}")
  if(found)
    return()
  endif()
  if(kind STREQUAL "FOLDER")
    message(${ULPX_NEED_MODE} "${ULPX_NEED_PREFIX}no folder ${what} (${help}): ${skips}")
  else()
    message(${ULPX_NEED_MODE} "${ULPX_NEED_PREFIX}${what} not found (Debian package ${help}): ${skips}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

set(ULPX_TEST_NEEDS_FILE ${CMAKE_BINARY_DIR}/ulpx_test_needs.cmake)
file(WRITE ${ULPX_TEST_NEEDS_FILE} "# What the tests need; written by cmake/TestNeeds.cmake.\n")

function(ulpx_test_needs kind what)
  cmake_parse_arguments(N "" "PACKAGE;ADVICE;SKIPS" "" ${ARGN})
  set(help "${N_PACKAGE}${N_ADVICE}")
  if(NOT kind MATCHES "^(PROGRAM|FOLDER)$" OR help STREQUAL "" OR N_SKIPS STREQUAL "")
    message(FATAL_ERROR "ulpx_test_needs(${kind} ${what} ...): PROGRAM or FOLDER, with PACKAGE or ADVICE, and SKIPS")
  endif()
  set(ULPX_NEED_MODE STATUS)
  set(ULPX_NEED_PREFIX "Tests: ")
  ulpx_test_need_line(${kind} "${what}" "${help}" "${N_SKIPS}")
  file(APPEND ${ULPX_TEST_NEEDS_FILE} "ulpx_test_need_line(${kind} [==[${what}]==] [==[${help}]==] [==[${N_SKIPS}]==])\n")
endfunction()
