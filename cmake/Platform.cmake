# The platform this code is written for, checked before anything is built:
# Linux with glibc (the report's traceback, the terminal and the signal
# thread use its interfaces) and a compiler that has the C++20 the code uses.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(FATAL_ERROR "ulpexplore builds on Linux only (with glibc); this is ${CMAKE_SYSTEM_NAME}")
endif()

include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <features.h>
#ifndef __GLIBC__
#error not glibc
#endif
int main() { return 0; }" ULPX_HAS_GLIBC)
if(NOT ULPX_HAS_GLIBC)
  message(FATAL_ERROR "ulpexplore needs the GNU C library (glibc): backtrace(), dladdr() and "
                      "the terminal interfaces are used as glibc provides them")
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
