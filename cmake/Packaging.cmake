# Installation layout and the Debian package (cpack -G DEB from a
# configured Release build); on Windows the zip of PackagingWindows.cmake.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/PackagingWindows.cmake)
  return()
endif()

# The manual page is installed compressed, as Debian's policy wants it; -n
# leaves the name and time out of the gzip header so that the file is
# reproducible.
find_program(ULPX_GZIP gzip REQUIRED)
set(ULPX_MANPAGE_GZ ${CMAKE_BINARY_DIR}/ulpexplore.1.gz)
add_custom_command(OUTPUT ${ULPX_MANPAGE_GZ}
  COMMAND ${ULPX_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/docs/ulpexplore.1 > ${ULPX_MANPAGE_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/ulpexplore.1
  COMMENT "Compressing the manual page")
add_custom_target(ulpx_manpage ALL DEPENDS ${ULPX_MANPAGE_GZ})

install(TARGETS ulpexplore RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ULPX_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME ulpexplore)
set(CPACK_PACKAGE_VENDOR "ulpexplore developers")
set(CPACK_PACKAGE_CONTACT "ulpexplore developers <ulpexplore@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"For every value of a range typed at the terminal, ulpexplore writes to a
plain-text results file the value's binary fraction, exponent and ULP, and
what single-precision addition does when a whole, a half and a quarter ULP
are added.  Every number is exact to the digits shown.")
# The program is installed stripped.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
