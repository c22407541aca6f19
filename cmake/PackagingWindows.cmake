# The Windows zip (cpack -G ZIP from a configured Release build made with
# the MinGW-w64 toolchain file): ulpexplore.exe and ulpexplore-plot.exe,
# README.md with the pages of docs/ and bench/README.md that it links to,
# LICENSE when the repository has one, and both manual pages as plain text,
# at the top of one folder.  Name, vendor and version come from
# Packaging.cmake, as for the .deb.  packaging/release.sh installs these
# same files and packs them with zip(1), in a fixed order with fixed times.

# Each manual page as text, as `man` shows it at 80 columns, with no
# terminal escapes or overstriking.
find_program(ULPX_GROFF groff REQUIRED)
function(ulpx_manpage_text page)
  set(text ${CMAKE_BINARY_DIR}/${page}.txt)
  add_custom_command(OUTPUT ${text}
    COMMAND ${ULPX_GROFF} -man -Tutf8 -P-cbou -rLL=80n ${PROJECT_SOURCE_DIR}/docs/${page}.1 > ${text}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1
    COMMENT "Formatting the manual page ${page}(1) as text")
  add_custom_target(ulpx_${page}_text ALL DEPENDS ${text})
  # Built with the program, so that building the programs alone gives
  # everything the zip holds.
  add_dependencies(${page} ulpx_${page}_text)
  install(FILES ${text} DESTINATION .)
endfunction()
ulpx_manpage_text(ulpexplore)
ulpx_manpage_text(ulpexplore-plot)

install(TARGETS ulpexplore ulpexplore-plot RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
# What the README links to: the pages of docs/ and the picture.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.svg" PATTERN "*.png")
# The benchmarks' figures, which the README and the pages of docs/ link to.
install(FILES ${PROJECT_SOURCE_DIR}/bench/README.md DESTINATION bench)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
endif()

set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_GENERATOR ZIP)
# One folder ulpexplore-<version>-windows-x86_64 inside the zip.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
