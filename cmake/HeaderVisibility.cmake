# Fails when the program's own layers reach the inside of the I/O layer:
#  - a source of explore/, plot/, tools/ or bench/ that includes a header of
#    textio/detail/ (the layer's internal headers; tests of the layer's
#    inner parts link ulpx_textio_internal_access instead);
#  - a source of plot/ that includes a header of textio/ or explore/, which
#    the picture program does not link, other than the one platform header
#    of its output (textio/platform/output_replace.h), whose small library
#    it links alone;
#  - a CMakeLists.txt of explore/ or plot/ that links
#    ulpx_textio_internal_access;
#  - a public header of textio/ that includes an internal one, other than
#    formatted_compiled.h's own includes of the parts that the compiled
#    formats expand in line (textio/detail/compiled_path_only.h).
#
#   cmake -DROOT=<source folder> -P cmake/HeaderVisibility.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "HeaderVisibility.cmake: pass -DROOT=<source folder>")
endif()

set(faults "")

file(GLOB_RECURSE outside_sources
     ${ROOT}/explore/*.h ${ROOT}/explore/*.cpp ${ROOT}/plot/*.h ${ROOT}/plot/*.cpp
     ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
foreach(source IN LISTS outside_sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]textio/detail/")
  foreach(line IN LISTS lines)
    list(APPEND faults "${source}: ${line}")
  endforeach()
endforeach()

# The picture program links none of the program's libraries: it reads
# results files on its own, and reaches the operating system through the
# platform's output room alone.
file(GLOB_RECURSE plot_sources ${ROOT}/plot/*.h ${ROOT}/plot/*.cpp)
foreach(source IN LISTS plot_sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](textio|explore)/")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"textio/platform/output_replace\.h\"")
      continue()
    endif()
    list(APPEND faults "${source}: ${line}")
  endforeach()
endforeach()

foreach(folder explore plot)
  file(STRINGS ${ROOT}/${folder}/CMakeLists.txt lines REGEX "ulpx_textio_internal_access")
  foreach(line IN LISTS lines)
    list(APPEND faults "${ROOT}/${folder}/CMakeLists.txt: ${line}")
  endforeach()
endforeach()

# The parts the compiled formats expand in line: the internal headers that
# open to formatted_compiled.h.
file(GLOB internal_headers ${ROOT}/textio/detail/*.h)
set(compiled_path_parts "")
foreach(header IN LISTS internal_headers)
  file(STRINGS ${header} gate REGEX "^#include \"textio/detail/compiled_path_only.h\"")
  if(gate)
    get_filename_component(name ${header} NAME)
    list(APPEND compiled_path_parts "textio/detail/${name}")
  endif()
endforeach()

file(GLOB public_headers ${ROOT}/textio/*.h)
foreach(header IN LISTS public_headers)
  get_filename_component(name ${header} NAME)
  file(STRINGS ${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]textio/detail/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
    if(name STREQUAL "formatted_compiled.h" AND included IN_LIST compiled_path_parts)
      continue()
    endif()
    list(APPEND faults "${header}: ${line}")
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "headers reached beyond what their folder may see:\n  ${shown}")
endif()
