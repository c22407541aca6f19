# The program's own tests: the report text, the program run end to end from
# files and pipes, and under a pseudo-terminal.
ulpx_add_test(report_test SOURCES tests/report_test.cpp LIBS ulpx_report)
