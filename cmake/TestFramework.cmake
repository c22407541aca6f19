# GoogleTest for the tests: the installed package when there is one, else
# its sources (Debian's googletest package puts them in /usr/src/googletest)
# built inside this build; without either, a target that fails names the
# packages.  Google Benchmark is optional and only installed.
if(ULPX_TESTS)
  find_package(GTest QUIET)
  if(GTest_FOUND)
    message(STATUS "Tests: built with the installed GoogleTest")
  elseif(EXISTS "${ULPX_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(STATUS "Tests: GoogleTest built from ${ULPX_GOOGLETEST_SOURCE_DIR}")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    # SYSTEM: its headers are third-party code, kept out of our warnings.
    add_subdirectory("${ULPX_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
    # The names an installed package gives (recent sources define them too).
    foreach(lib gtest gtest_main gmock gmock_main)
      if(NOT TARGET GTest::${lib})
        add_library(GTest::${lib} ALIAS ${lib})
      endif()
    endforeach()
  else()
    # The program alone still configures and builds (the README's first
    # command); building everything, as the test command does, fails with
    # this message, so that a run without GoogleTest never passes with no
    # tests at all.
    # A cross build compiles GoogleTest from its sources with the cross
    # compiler; the installed libraries are this machine's and do not serve.
    set(ulpx_gtest_packages "the packages libgtest-dev and libgmock-dev, or the package googletest")
    if(CMAKE_CROSSCOMPILING)
      set(ulpx_gtest_packages "the package googletest, which this cross build compiles")
    endif()
    string(CONCAT ULPX_GOOGLETEST_MISSING
      "The tests need GoogleTest, and neither an installed GoogleTest nor its sources were found. "
      "Install ${ulpx_gtest_packages} (sources in "
      "/usr/src/googletest), or set ULPX_GOOGLETEST_SOURCE_DIR to a GoogleTest source tree, "
      "or configure with -DULPX_TESTS=OFF to build without tests.")
    message(WARNING "${ULPX_GOOGLETEST_MISSING}\nThe program builds; the tests do not.")
    add_custom_target(ulpx_tests_need_googletest ALL
      COMMAND ${CMAKE_COMMAND} -E echo "${ULPX_GOOGLETEST_MISSING}"
      COMMAND ${CMAKE_COMMAND} -E false
      VERBATIM)
    set(ULPX_TESTS OFF)
  endif()
endif()

if(ULPX_BENCH)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    message(STATUS "Benchmarks: built (Google Benchmark ${benchmark_VERSION})")
  elseif(CMAKE_CROSSCOMPILING)
    # Debian's libbenchmark-dev serves native builds only.
    message(STATUS "Benchmarks: not built (no Google Benchmark for ${CMAKE_SYSTEM_NAME} on "
                   "${CMAKE_SYSTEM_PROCESSOR} below ${CMAKE_FIND_ROOT_PATH}; the benchmarks are run "
                   "from a native Release build, and -DULPX_BENCH=OFF leaves them out quietly)")
    set(ULPX_BENCH OFF)
  else()
    message(STATUS "Benchmarks: not built (Google Benchmark not found; install libbenchmark-dev)")
    set(ULPX_BENCH OFF)
  endif()
else()
  message(STATUS "Benchmarks: not built (ULPX_BENCH is OFF)")
endif()
