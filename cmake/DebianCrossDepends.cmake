# Run by cpack (CPACK_PROJECT_CONFIG_FILE) for a Debian package that is
# cross-built: its dependencies, found by dpkg-shlibdeps among the target's
# libraries (CPACK_ULPX_TARGET_LIBDIR, where Debian's cross toolchain puts
# them), named as the target's own packages.  The cross toolchain's
# libraries belong to packages such as libc6-arm64-cross, whose shlibs files
# name libc6:arm64 or the cross package itself; on the target they are
# libc6, libgcc-s1 and libstdc++6.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# Its folder is the build's (CPACK_TOPLEVEL_DIRECTORY is not yet set when
# this file is read, and an empty one would put the folder at /).
set(work "${CPACK_ULPX_SHLIBDEPS_DIR}")
file(REMOVE_RECURSE "${work}")
# dpkg-shlibdeps wants a control file in debian/ below where it runs.
file(WRITE "${work}/debian/control" "")
execute_process(
  COMMAND dpkg-shlibdeps -O "-l${CPACK_ULPX_TARGET_LIBDIR}" ${CPACK_ULPX_PACKAGED_PROGRAMS}
  WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE status)
file(REMOVE_RECURSE "${work}")
if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies in ${CPACK_ULPX_TARGET_LIBDIR}: ${errors}")
endif()
set(depends "${CMAKE_MATCH_1}")
string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" depends "${depends}")
string(REPLACE "-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
message(STATUS "Dependencies on the target, found by dpkg-shlibdeps: ${depends}")
