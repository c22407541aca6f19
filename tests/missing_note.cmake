# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): for each program or
# folder the tests look for and do not find, one line below ctest's summary,
# where a skipped test's own reason is not shown.
#   cmake -DNEEDS=<build>/ulpx_test_needs.cmake -P missing_note.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/TestNeeds.cmake)
set(ULPX_NEED_MODE NOTICE)
set(ULPX_NEED_PREFIX "Note: ")
include(${NEEDS})
