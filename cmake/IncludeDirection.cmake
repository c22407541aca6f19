# Fails on an include inside textio/ that runs against the layer's order:
#  - any file of the layer that includes a header of the programs above it
#    (explore/, plot/, tools/, bench/, tests/);
#  - a shared basic at the root (binary32.h, check.h, ...) that includes a
#    concern: the basics are below every concern;
#  - a file of one concern that includes the door of a concern at its own
#    level or above (back up: the concerns' levels are listed below), or any
#    file in another concern's room (a room is its own concern's alone);
#  - a file of textio/platform/ that includes anything of textio/ outside it.
# textio/testing/, the tests' entry points into the layer, stands above every
# concern and may reach into any room.
# A concern is its door(s) at the root and its room, textio/<concern>/; a
# concern's own files may include each other.  Every root file is a basic
# unless it is listed here as a door.
#
#   cmake -DROOT=<source folder> -P cmake/IncludeDirection.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "IncludeDirection.cmake: pass -DROOT=<source folder>")
endif()

# The concerns bottom up: a concern may include the doors of the concerns
# on the levels below its own.
set(levels "numedit decimal units" "formatted listout input" "report")
# The root files of each concern besides its room.
set(doors_numedit numedit.h)
set(doors_decimal decimal.h decimal.cpp)
set(doors_units units.h output_unit.h unit_records.h)
set(doors_formatted formatted.h formatted_compiled.h)
set(doors_listout listout.h listout.cpp)
set(doors_input input.h)
set(doors_report report.h status_line.h)

set(concerns "")
set(level 0)
foreach(names IN LISTS levels)
  math(EXPR level "${level} + 1")
  separate_arguments(names)
  foreach(concern IN LISTS names)
    list(APPEND concerns ${concern})
    set(level_${concern} ${level})
    if(NOT IS_DIRECTORY ${ROOT}/textio/${concern} AND NOT doors_${concern})
      message(FATAL_ERROR "IncludeDirection.cmake: the concern ${concern} has neither a room nor a door")
    endif()
  endforeach()
endforeach()

# The concern a path of textio/ belongs to ("" for a basic, "platform").
function(concern_of path out)
  string(REGEX REPLACE "^textio/" "" inside "${path}")
  if(inside MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    return()
  endif()
  foreach(concern IN LISTS concerns)
    if(inside IN_LIST doors_${concern})
      set(${out} ${concern} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Why `file` may not include `included` ("" when it may).
function(include_fault file included out)
  concern_of(${file} from)
  concern_of(${included} to)
  set(fault "")
  if(from STREQUAL "testing")
    # The tests' entry points reach wherever the code they enter is.
  elseif(to STREQUAL "testing")
    set(fault "only the tests include textio/testing/")
  elseif(from STREQUAL "platform")
    if(NOT to STREQUAL "platform")
      set(fault "the platform room includes nothing of the layer above it")
    endif()
  elseif(to STREQUAL "" OR to STREQUAL "platform" OR to STREQUAL from)
    # A basic, the platform's door, or the file's own concern.
    if(to STREQUAL "platform" AND NOT included STREQUAL "textio/platform/platform.h")
      set(fault "the platform room is reached through textio/platform/platform.h")
    endif()
  elseif(from STREQUAL "")
    set(fault "a shared basic includes a concern (back up)")
  elseif(NOT to IN_LIST concerns)
    set(fault "an unknown folder of textio/: list its concern in cmake/IncludeDirection.cmake")
  elseif(included MATCHES "^textio/${to}/")
    set(fault "into the room of another concern (${to}): include its door")
  elseif(NOT level_${to} LESS level_${from})
    set(fault "back up: ${from} is not above ${to}")
  endif()
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/textio/*.h ${ROOT}/textio/*.cpp)
foreach(source IN LISTS sources)
  file(STRINGS ${ROOT}/${source} above REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](explore|plot|tools|bench|tests)/")
  foreach(line IN LISTS above)
    list(APPEND faults "${source}: ${line}  (back up: the layer includes nothing of the programs above it)")
  endforeach()
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]textio/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
    include_fault(${source} ${included} fault)
    if(fault)
      list(APPEND faults "${source}: ${line}  (${fault})")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "includes that run against the layer's order:\n  ${shown}")
endif()
