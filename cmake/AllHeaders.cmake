# Two translation units that include every header of the program's
# libraries, built by default: a name defined twice with two meanings, or a
# header that does not compile on its own terms, fails the build.  The
# public headers (textio/ and explore/) are compiled as explore sees them,
# without access to the layer's inside; the internal ones (the rooms of
# textio/ and its gated root headers) with it, after the public ones.  The headers are found by name pattern, so
# that a new header is checked without being listed.
function(ulpx_all_headers_unit target comment preamble)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${ARGN})
  list(SORT headers)
  # The public unit leaves out the root headers behind a gate, and the gates.
  if(preamble)
    set(public "")
    foreach(header IN LISTS headers)
      file(STRINGS ${PROJECT_SOURCE_DIR}/${header} gate REGEX "^#include \"textio/(internal_only|compiled_path_only)\\.h\"")
      if(NOT gate AND NOT header MATCHES "^textio/(internal_only|compiled_path_only)\\.h$")
        list(APPEND public ${header})
      endif()
    endforeach()
    set(headers ${public})
  endif()
  set(text "// ${comment}\n${preamble}")
  foreach(header IN LISTS headers)
    string(APPEND text "#include \"${header}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${target}.cpp CONTENT "${text}" @ONLY)
  add_library(${target} OBJECT ${CMAKE_BINARY_DIR}/${target}.cpp)
endfunction()

# The public unit also fails when the internal access reaches explore
# through anything that explore links.
set(ulpx_outside_preamble
    "#if defined(ULPX_TEXTIO_INTERNAL)\n#error \"a library that explore links hands on the access to the inside of textio/\"\n#endif\n")
ulpx_all_headers_unit(ulpx_all_headers "Every public header of textio/ and explore/, included together."
                      "${ulpx_outside_preamble}"
                      ${PROJECT_SOURCE_DIR}/textio/*.h ${PROJECT_SOURCE_DIR}/explore/*.h)

target_link_libraries(ulpx_all_headers PRIVATE explore textio)

ulpx_all_headers_unit(ulpx_all_internal_headers "Every header of textio/, the internal ones included, together." ""
                      ${PROJECT_SOURCE_DIR}/textio/*.h ${PROJECT_SOURCE_DIR}/textio/formatted/*.h
                      ${PROJECT_SOURCE_DIR}/textio/input/*.h ${PROJECT_SOURCE_DIR}/textio/numedit/*.h
                      ${PROJECT_SOURCE_DIR}/textio/report/*.h ${PROJECT_SOURCE_DIR}/textio/units/*.h
                      ${PROJECT_SOURCE_DIR}/textio/testing/*.h)
target_link_libraries(ulpx_all_internal_headers PRIVATE ulpx_textio_internal_access)

# Whether anything outside the layer reaches its inside, and whether an
# include inside the layer runs back up or into another concern's room:
# checked at every build (cmake/HeaderVisibility.cmake and
# cmake/IncludeDirection.cmake say what they look for).
add_custom_target(ulpx_header_visibility ALL
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/HeaderVisibility.cmake
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/IncludeDirection.cmake
  COMMENT "Checking that explore/ and plot/ reach no internal header of textio/, and that textio/'s includes run downward"
  VERBATIM)

# The gates themselves, tried at configuration: a source outside the layer
# that includes an internal header must fail to compile, and with the gate's
# own message.  A gate that let it through fails the configuration.
function(ulpx_expect_refused header expected)
  string(MAKE_C_IDENTIFIER "${header}" id)
  set(source ${CMAKE_BINARY_DIR}/header_gates/${id}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\nint main() { return 0; }\n" @ONLY)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  try_compile(compiled ${CMAKE_BINARY_DIR}/header_gates/${id}
              SOURCES ${source}
              CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}"
              CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON
              OUTPUT_VARIABLE output)
  if(compiled)
    message(FATAL_ERROR "${header} compiled outside the I/O layer: its gate does not hold")
  endif()
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${header} failed outside the I/O layer, but not at its gate:\n${output}")
  endif()
endfunction()
ulpx_expect_refused(textio/output_unit.h "an internal header of textio/: include the concern")
ulpx_expect_refused(textio/testing/records.h "an internal header of textio/: include the concern")
ulpx_expect_refused(textio/units/record_buffer.h "reached by the compiled formats alone")
