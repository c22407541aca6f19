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

# The console's input queue needs a console.  Cross-built, the test runs
# under Wine inside a pseudo-terminal made by script(1), where Wine gives
# the program a console (under_terminal.sh); on Windows it has the console
# of whoever runs it.  Its output goes to a log shown afterwards: Wine's
# console puts events of its own into the input queue while text is drawn.
add_executable(win32_console_test windows/console_test.cpp)
target_link_libraries(win32_console_test PRIVATE ulpx_platform GTest::gtest GTest::gtest_main)
target_include_directories(win32_console_test PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(win32_console_test PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ULPX_SCRIPT script)
  ulpx_test_needs(PROGRAM script PACKAGE util-linux
    SKIPS "the WindowsConsole and ProgramAtAConsole tests are left out (configure again after installing)")
  if(ULPX_SCRIPT)
    add_test(NAME WindowsConsole.QueueUnderATerminal
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/under_terminal.sh ${CMAKE_CURRENT_BINARY_DIR}/win32_console_test.log
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:win32_console_test>)
  endif()
else()
  add_test(NAME WindowsConsole.QueueUnderATerminal COMMAND win32_console_test)
endif()

# The program at a console: the dialogue typed there, the final key wait
# that must wait for a key typed at the console, a second run while the
# first holds its results file open at the question, and Ctrl-C at the key wait
# and at the range prompt (a report of the control handler, status 0).
# Cross-built only: the console is Wine's, inside a pseudo-terminal.
if(CMAKE_CROSSCOMPILING_EMULATOR AND ULPX_SCRIPT)
  set(ulpx_control_c_report "runerr: error (200): program aborting due to control-C event\\r")
  set(ulpx_console_cases
      "KeyWaitEndsOnAKeyTypedAtTheConsole|end|k|0|"
      "SecondRunBesideTheFirstGetsTheFileReadOnly|held|k|0|"
      "ControlCAtTheKeyWait|end|\\003|0|${ulpx_control_c_report}"
      "ControlCAtTheRangePrompt|range|\\003|0|${ulpx_control_c_report}")
  foreach(case IN LISTS ulpx_console_cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 at)
    list(GET fields 2 keys)
    list(GET fields 3 status)
    list(LENGTH fields count)
    set(report "")
    if(count GREATER 4)
      list(GET fields 4 report)
    endif()
    add_test(NAME ProgramAtAConsole.${name}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/key_wait_under_terminal.sh
                     ${CMAKE_CURRENT_BINARY_DIR}/console-dialogues/${name} ${at}
                     ${CMAKE_CURRENT_SOURCE_DIR}/golden/example1.rez ${keys} ${status} "${report}"
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:ulpexplore>)
    # One console at a time: in a full parallel run a Ctrl-C typed at the key
    # wait once took longer than the script's wait to end the program, and it
    # never did with the console tests run on their own.
    set_tests_properties(ProgramAtAConsole.${name} PROPERTIES RESOURCE_LOCK wine_console)
  endforeach()
endif()

# Standard output a pipe whose reader has gone (made with a FIFO by the
# script): message 38 for unit -1 with the system's error line.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME ProgramDialogue.ClosedStandardOutput
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/closed_output.sh ${CMAKE_CURRENT_BINARY_DIR}/dialogues/ClosedStandardOutput
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:ulpexplore>)
endif()

# The picture program: -o onto an existing file replaces it in one step,
# and onto the results file itself is refused; a name of 255 characters is
# written, and "-o -" is standard output.
add_test(NAME PlotProgram.OutputReplacedTwiceAndInputRefused
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:ulpexplore-plot> "-DLAUNCHER=${ulpx_dialogue_launcher}"
                 -DGOLDEN=${CMAKE_CURRENT_SOURCE_DIR}/golden/example1.rez
                 -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/plot-output
                 -P ${CMAKE_CURRENT_LIST_DIR}/plot_output.cmake)

# The emulator itself: with the Wine server it was told is kept missing, it
# starts nothing and says that Wine failed (status 125), and otherwise it
# runs the program as it is.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME WineEmulator.SaysWhenWineAndNotTheProgramFailed
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_run_test.sh ${CMAKE_CURRENT_BINARY_DIR}/wine-emulator
                   ${PROJECT_VERSION} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:ulpexplore>)
endif()
