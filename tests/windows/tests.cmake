# The Windows build's own tests: the Windows layer on its own, and the
# program's dialogues run through ulpexplore.exe with redirected input
# (under Wine when cross-built), compared with the Linux tests' golden files.
ulpx_add_test(win32_platform_test SOURCES windows/platform_test.cpp LIBS ulpx_platform)
target_compile_definitions(win32_platform_test PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)

include(${CMAKE_CURRENT_LIST_DIR}/dialogue_cases.cmake)
string(REPLACE ";" "|" ulpx_dialogue_launcher "${CMAKE_CROSSCOMPILING_EMULATOR}")
foreach(case IN LISTS ulpx_dialogue_cases)
  add_test(NAME ProgramDialogue.${case}
           COMMAND ${CMAKE_COMMAND} -DCASE=${case} -DPROGRAM=$<TARGET_FILE:ulpexplore>
                   "-DLAUNCHER=${ulpx_dialogue_launcher}" -DGOLDEN_DIR=${CMAKE_CURRENT_SOURCE_DIR}/golden
                   -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/dialogues
                   -P ${CMAKE_CURRENT_LIST_DIR}/run_dialogue.cmake)
endforeach()
