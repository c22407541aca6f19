ulpx_add_test(decimal_test SOURCES tests/decimal_test.cpp LIBS ulpx_decimal)
