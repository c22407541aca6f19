# Numeric field editing: documented renderings and edge behaviour, and a
# sampled run of the independent model (tools/verify_numedit does all 2^32).
ulpx_add_test(numedit_test SOURCES tests/numedit_test.cpp LIBS ulpx_numedit)
ulpx_add_test(numedit_sampled_test SOURCES tests/numedit_sampled_test.cpp LIBS ulpx_numedit)
# The wide unsigned integer that decimal input and field editing share.
ulpx_add_test(wide_uint_test SOURCES tests/wide_uint_test.cpp LIBS ulpx_check)
