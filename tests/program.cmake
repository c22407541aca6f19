# The program's own tests: the report text, the program run end to end from
# files and pipes, and under a pseudo-terminal.
ulpx_add_test(report_test SOURCES tests/report_test.cpp LIBS ulpx_report)

# The program's layouts compiled, against the format interpreter.
ulpx_add_test(compiled_format_test SOURCES tests/compiled_format_test.cpp LIBS ulpx_output_testing explore)

if(TARGET ulpexplore)
  foreach(t program_test pty_test)
    ulpx_add_test(${t} SOURCES tests/${t}.cpp tests/program_harness.cpp tests/test_files.cpp)
    target_compile_definitions(${t} PRIVATE
      ULPX_PROGRAM="$<TARGET_FILE:ulpexplore>"
      ULPX_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/golden")
    target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    add_dependencies(${t} ulpexplore)
  endforeach()
  target_link_libraries(pty_test PRIVATE util)
endif()
