# Fails when the program's own layers reach the inside of the I/O layer:
#  - a source of explore/, plot/, tools/ or bench/ that includes an internal
#    header of textio/ (a header of a concern's room, or a root header behind
#    a gate: textio/internal_only.h or textio/compiled_path_only.h); tests of
#    the layer's inner parts link ulpx_textio_internal_access instead;
#  - a source of plot/ that includes a header of textio/ or explore/, which
#    the picture program does not link (layout/, the results file's layout,
#    is its to include), other than the one platform header of its output
#    (textio/platform/output_replace.h), whose small library it links alone;
#  - a header of layout/ that includes anything but standard headers;
#  - a CMakeLists.txt of explore/ or plot/ that links
#    ulpx_textio_internal_access or the tests' ulpx_textio_testing;
#  - a public header of textio/ that includes an internal one, other than
#    formatted_compiled.h's own includes of the parts that the compiled
#    formats expand in line (the headers gated by compiled_path_only.h).
#
#   cmake -DROOT=<source folder> -P cmake/HeaderVisibility.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "HeaderVisibility.cmake: pass -DROOT=<source folder>")
endif()

set(faults "")

# The internal headers: every header in a room of textio/ (a folder beside
# its concern's door, platform/ apart), and every header at the root that
# opens with a gate, the gates included.
file(GLOB_RECURSE room_headers RELATIVE ${ROOT} ${ROOT}/textio/*/*.h)
list(FILTER room_headers EXCLUDE REGEX "^textio/platform/")
file(GLOB root_headers RELATIVE ${ROOT} ${ROOT}/textio/*.h)
set(internal_headers ${room_headers})
set(compiled_path_parts "")
foreach(header IN LISTS room_headers root_headers)
  file(STRINGS ${ROOT}/${header} gate REGEX "^#include \"textio/(internal_only|compiled_path_only)\\.h\"")
  if(gate OR header MATCHES "^textio/(internal_only|compiled_path_only)\\.h$")
    list(APPEND internal_headers ${header})
  endif()
  if(gate MATCHES "compiled_path_only")
    list(APPEND compiled_path_parts ${header})
  endif()
endforeach()
list(REMOVE_DUPLICATES internal_headers)
set(public_headers ${root_headers})
list(REMOVE_ITEM public_headers ${internal_headers})

# The header named by an #include line.
function(included_header line out)
  string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]*)[\">].*$" "\\1" name "${line}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE outside_sources
     ${ROOT}/explore/*.h ${ROOT}/explore/*.cpp ${ROOT}/plot/*.h ${ROOT}/plot/*.cpp
     ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
foreach(source IN LISTS outside_sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]textio/")
  foreach(line IN LISTS lines)
    included_header("${line}" included)
    if(included IN_LIST internal_headers)
      list(APPEND faults "${source}: ${line}")
    endif()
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

# The layouts that the picture program shares with the program stand on
# their own.
file(GLOB layout_headers ${ROOT}/layout/*.h)
foreach(header IN LISTS layout_headers)
  file(STRINGS ${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    list(APPEND faults "${header}: ${line}")
  endforeach()
endforeach()

foreach(folder explore plot)
  file(STRINGS ${ROOT}/${folder}/CMakeLists.txt lines REGEX "ulpx_textio_(internal_access|testing)")
  foreach(line IN LISTS lines)
    list(APPEND faults "${ROOT}/${folder}/CMakeLists.txt: ${line}")
  endforeach()
endforeach()

foreach(header IN LISTS public_headers)
  get_filename_component(name ${header} NAME)
  file(STRINGS ${ROOT}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]textio/")
  foreach(line IN LISTS lines)
    included_header("${line}" included)
    if(NOT included IN_LIST internal_headers)
      continue()
    endif()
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
