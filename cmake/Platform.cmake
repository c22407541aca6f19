# The platforms this code is written for, checked before anything is built.
# Tested (CI runs every test there):
#   - Linux with glibc on x86-64, built and run natively;
#   - Linux with glibc on 64-bit ARM (aarch64), cross-built with
#     g++-aarch64-linux-gnu and run under qemu-user;
#   - Windows on x86-64, cross-built with MinGW-w64 and run under Wine.
# Other processors under Linux with glibc are built, with a warning that
# nobody has tested them; anything else stops here.
# ULPX_PLATFORM names the operating-system layer that is built: posix or win32.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles("
#include <features.h>
#ifndef __GLIBC__
#error not glibc
#endif
int main() { return 0; }" ULPX_HAS_GLIBC)
  if(NOT ULPX_HAS_GLIBC)
    message(FATAL_ERROR "ulpexplore on Linux needs the GNU C library (glibc): backtrace(), dladdr() and "
                        "the terminal interfaces are used as glibc provides them")
  endif()
  set(ULPX_PLATFORM posix)
  set(ulpx_tested_processors x86_64 aarch64)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND MINGW)
  set(ULPX_PLATFORM win32)
  set(ulpx_tested_processors x86_64 AMD64)
else()
  message(FATAL_ERROR "ulpexplore builds on Linux with glibc and on Windows with MinGW-w64; "
                      "this is ${CMAKE_SYSTEM_NAME} with ${CMAKE_CXX_COMPILER_ID}")
endif()

if(CMAKE_SYSTEM_PROCESSOR IN_LIST ulpx_tested_processors)
  message(STATUS "Platform: ${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR} (tested)")
else()
  message(WARNING "Platform: ${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR} is not tested; the tested "
                  "ones are Linux (glibc) on x86-64 and aarch64, and Windows (MinGW-w64) on x86-64")
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 12)
    message(FATAL_ERROR "GCC ${CMAKE_CXX_COMPILER_VERSION} is too old: ulpexplore needs GCC 12 or later")
  endif()
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
    message(FATAL_ERROR "Clang ${CMAKE_CXX_COMPILER_VERSION} is too old: ulpexplore needs Clang 14 or later")
  endif()
else()
  message(FATAL_ERROR "ulpexplore is built with GCC 12+ or Clang 14+; this is ${CMAKE_CXX_COMPILER_ID}")
endif()

# The arithmetic relies on IEEE binary32 and binary64 evaluated as such: SSE
# on x86 (x87 is refused by a check in the code as well), any IEEE FPU else.
if(CMAKE_SIZEOF_VOID_P LESS 4)
  message(FATAL_ERROR "ulpexplore needs a 32- or 64-bit target")
endif()
