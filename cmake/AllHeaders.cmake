# One translation unit that includes every header of the program's
# libraries (textio/ and explore/), built by default: a name defined twice
# with two meanings, or a header that does not compile on its own terms,
# fails the build.  The headers are found by name pattern, so that a new
# header is checked without being listed.
file(GLOB ulpx_library_headers CONFIGURE_DEPENDS
     RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/textio/*.h ${PROJECT_SOURCE_DIR}/explore/*.h)
list(SORT ulpx_library_headers)
set(ulpx_all_headers_text "// Every header of textio/ and explore/, included together.\n")
foreach(header IN LISTS ulpx_library_headers)
  string(APPEND ulpx_all_headers_text "#include \"${header}\"\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/all_headers.cpp CONTENT "${ulpx_all_headers_text}" @ONLY)

add_library(ulpx_all_headers OBJECT ${CMAKE_BINARY_DIR}/all_headers.cpp)
target_link_libraries(ulpx_all_headers PRIVATE explore textio)
