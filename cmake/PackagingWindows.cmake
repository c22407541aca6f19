# The Windows zip (cpack -G ZIP from a configured Release build made with
# the MinGW-w64 toolchain file): ulpexplore.exe, README.md, LICENSE when the
# repository has one, and the manual page as plain text, side by side at
# the top of one folder.

# The manual page as text, as `man ulpexplore` shows it at 80 columns, with
# no terminal escapes or overstriking.
find_program(ULPX_GROFF groff REQUIRED)
set(ULPX_MANPAGE_TEXT ${CMAKE_BINARY_DIR}/ulpexplore.txt)
add_custom_command(OUTPUT ${ULPX_MANPAGE_TEXT}
  COMMAND ${ULPX_GROFF} -man -Tutf8 -P-cbou -rLL=80n ${PROJECT_SOURCE_DIR}/docs/ulpexplore.1 > ${ULPX_MANPAGE_TEXT}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/ulpexplore.1
  COMMENT "Formatting the manual page as text")
add_custom_target(ulpx_manpage_text ALL DEPENDS ${ULPX_MANPAGE_TEXT})

install(TARGETS ulpexplore RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${ULPX_MANPAGE_TEXT} DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME ulpexplore)
set(CPACK_PACKAGE_VENDOR "ulpexplore developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_GENERATOR ZIP)
# One folder ulpexplore-<version>-windows-x86_64 inside the zip.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The program is packed stripped (the MinGW-w64 strip).
set(CPACK_STRIP_FILES ON)
include(CPack)
