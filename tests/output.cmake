# Text record output: the record layer, the format interpreter and
# list-directed output.
add_library(ulpx_output_testing STATIC tests/output_testing.cpp tests/test_files.cpp)
target_compile_options(ulpx_output_testing PRIVATE $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
target_include_directories(ulpx_output_testing PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ulpx_output_testing PUBLIC ulpx_output)

ulpx_add_test(units_test SOURCES tests/units_test.cpp LIBS ulpx_output_testing)
ulpx_add_test(output_key_wait_test SOURCES tests/output_key_wait_test.cpp LIBS ulpx_output_testing)
ulpx_add_test(formatted_test SOURCES tests/formatted_test.cpp LIBS ulpx_output_testing explore)
ulpx_add_test(listout_test SOURCES tests/listout_test.cpp LIBS ulpx_output_testing explore)
