# Installation layout and the Debian package (cpack -G DEB from a
# configured Release build); on Windows the zip of PackagingWindows.cmake.
# packaging/release.sh makes every artefact of a release in one command.

# Who makes every artefact: the .deb's maintainer and vendor, the zip's
# vendor, and the changelog's signature name the project, no person.
set(ULPX_VENDOR "The ulpexplore project")
set(ULPX_CONTACT "${ULPX_VENDOR} <ulpexplore@example.invalid>")
set(CPACK_PACKAGE_VENDOR "${ULPX_VENDOR}")
set(CPACK_PACKAGE_NAME ulpexplore)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Every program is packed stripped (the target's strip).
set(CPACK_STRIP_FILES ON)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/PackagingWindows.cmake)
  return()
endif()

# The manual page and the changelog are installed compressed, as Debian's
# policy wants them; -n leaves the name and time out of the gzip header so
# that the files are reproducible.
find_program(ULPX_GZIP gzip REQUIRED)
function(ulpx_compressed source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${ULPX_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}")
endfunction()
set(ULPX_MANPAGE_GZ ${CMAKE_BINARY_DIR}/ulpexplore.1.gz)
set(ULPX_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
ulpx_compressed(${PROJECT_SOURCE_DIR}/docs/ulpexplore.1 ${ULPX_MANPAGE_GZ})
ulpx_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog ${ULPX_CHANGELOG_GZ})
add_custom_target(ulpx_compressed_docs ALL DEPENDS ${ULPX_MANPAGE_GZ} ${ULPX_CHANGELOG_GZ})
# Built with the program, so that an install after building the program
# alone finds every file it copies.
add_dependencies(ulpexplore ulpx_compressed_docs)

install(TARGETS ulpexplore RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ULPX_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${ULPX_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian takes wrongly of the package, with the reason (read by
# lintian from this place in the package).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ulpexplore)

# The package's version is the project's with a Debian revision, and the
# changelog's newest entry must name exactly that version.
set(ULPX_DEBIAN_REVISION 1)
set(ULPX_PACKAGE_VERSION ${PROJECT_VERSION}-${ULPX_DEBIAN_REVISION})
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog ULPX_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ULPX_CHANGELOG_TOP MATCHES "^ulpexplore \\(${ULPX_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${ULPX_CHANGELOG_TOP}\"; "
                      "its newest entry must be for version ${ULPX_PACKAGE_VERSION}")
endif()

# The picture program beside it, with its own manual page, compressed alike
# and built with it.
set(ULPX_PLOT_MANPAGE_GZ ${CMAKE_BINARY_DIR}/ulpexplore-plot.1.gz)
ulpx_compressed(${PROJECT_SOURCE_DIR}/docs/ulpexplore-plot.1 ${ULPX_PLOT_MANPAGE_GZ})
add_custom_target(ulpx_plot_manpage ALL DEPENDS ${ULPX_PLOT_MANPAGE_GZ})
add_dependencies(ulpexplore-plot ulpx_plot_manpage)
# An install after building the program alone installs both programs.
add_dependencies(ulpexplore ulpexplore-plot)
install(TARGETS ulpexplore-plot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ULPX_PLOT_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_CONTACT "${ULPX_CONTACT}")
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog ULPX_CHANGELOG_SIGNATURE REGEX "^ -- " LIMIT_COUNT 1)
if(NOT ULPX_CHANGELOG_SIGNATURE MATCHES "^ -- ${ULPX_CONTACT}  ")
  message(FATAL_ERROR "packaging/changelog's newest entry is signed \"${ULPX_CHANGELOG_SIGNATURE}\", "
                      "not by ${ULPX_CONTACT}")
endif()
set(CPACK_GENERATOR DEB)
# The target's architecture, not the build machine's: a cross build for
# 64-bit ARM makes an arm64 package.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ULPX_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING)
  # The target's libraries are not this machine's: the dependencies are
  # found among those of the cross toolchain (cmake/DebianCrossDepends.cmake).
  set(CPACK_ULPX_TARGET_LIBDIR "${CMAKE_FIND_ROOT_PATH}/lib")
  set(CPACK_ULPX_PACKAGED_PROGRAMS ${CMAKE_BINARY_DIR}/ulpexplore ${CMAKE_BINARY_DIR}/ulpexplore-plot)
  # dpkg-shlibdeps runs in a folder of the build's own.
  set(CPACK_ULPX_SHLIBDEPS_DIR ${CMAKE_BINARY_DIR}/ulpx-shlibdeps)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/DebianCrossDepends.cmake)
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"For every value of a range typed at the terminal, ulpexplore writes to a
plain-text results file the value's binary fraction, exponent and ULP, and
what single-precision addition does when a whole, a half and a quarter ULP
are added.  Every number is exact to the digits shown.  ulpexplore-plot
draws a results file as an SVG picture.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
