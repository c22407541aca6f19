# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): when the folder of
# the parse-number-fxx data is missing, says so below ctest's summary,
# where the data-set test's own skip message is not shown.
#   cmake -DFOLDER=... -P data_set_note.cmake
if(NOT IS_DIRECTORY "${FOLDER}")
  message("Note: PublicDataSet.EveryLineRoundsLikeTheBinary32Column skips: no folder ${FOLDER}\n"
          "Point the CMake cache variable ULPX_PARSE_NUMBER_FXX_DIR at the parse-number-fxx data "
          "(cmake -S . -B build -DULPX_PARSE_NUMBER_FXX_DIR=FOLDER); it is not read from the environment.")
endif()
