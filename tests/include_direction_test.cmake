# The include-direction check against a copy of textio/ with one include
# that runs against the layer's order added: each row must fail the check,
# with its own reason, and the untouched copy must pass.
#
#   cmake -DROOT=<source folder> -DWORK=<scratch folder> -P tests/include_direction_test.cmake
cmake_minimum_required(VERSION 3.25)

# file | the include added | the reason the check must give
set(rows
    "textio/formatted/fields.h|explore/driver.h|the layer includes nothing of the programs above it"
    "textio/digits.h|textio/report.h|a shared basic includes a concern"
    "textio/units/table.cpp|textio/formatted.h|back up: units is not above formatted"
    "textio/formatted/control.h|textio/listout.h|back up: formatted is not above listout"
    "textio/listout.cpp|textio/units/record_buffer.h|into the room of another concern (units)"
    "textio/platform/posix/files.cpp|textio/units.h|the platform room includes nothing of the layer above it"
    "textio/units/terminal.cpp|textio/testing/key_test.h|only the tests include textio/testing/")

function(run_check tree result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${ROOT}/cmake/IncludeDirection.cmake
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

set(tree ${WORK}/include_direction)
file(REMOVE_RECURSE ${tree})
file(COPY ${ROOT}/textio DESTINATION ${tree})
run_check(${tree} code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the layer as it stands fails the check:\n${out}")
endif()

foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 file)
  list(GET fields 1 included)
  list(GET fields 2 reason)
  file(READ ${ROOT}/${file} original)
  file(APPEND ${tree}/${file} "#include \"${included}\"\n")
  run_check(${tree} code out)
  file(WRITE ${tree}/${file} "${original}")
  if(code EQUAL 0)
    message(FATAL_ERROR "${file} including ${included} passed the check")
  endif()
  string(FIND "${out}" "${reason}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} including ${included} failed, but not for \"${reason}\":\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${tree})
