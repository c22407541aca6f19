ulpx_add_test(probe_test SOURCES tests/probe_test.cpp LIBS ulpx_probe)
target_include_directories(probe_test PRIVATE ${CMAKE_SOURCE_DIR})

# The same checks with the arithmetic built the way a user tuning for speed
# might build it: every instruction set of this machine (FMA included),
# contraction allowed, full optimisation.  The results must not change.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-march=native ULPX_HAS_MARCH_NATIVE)
if(ULPX_HAS_MARCH_NATIVE)
  ulpx_add_test(probe_native_test SOURCES tests/probe_test.cpp explore/arith.cpp explore/probe.cpp)
  target_include_directories(probe_native_test PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(probe_native_test PRIVATE -march=native -O3 -ffp-contract=fast)
endif()
