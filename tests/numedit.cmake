# Numeric field editing: documented renderings and edge behaviour, and a
# sampled run of the independent model (tools/verify_numedit does all 2^32).
ulpx_add_test(numedit_test SOURCES tests/numedit_test.cpp LIBS ulpx_numedit)
ulpx_add_test(numedit_sampled_test SOURCES tests/numedit_sampled_test.cpp LIBS ulpx_numedit)
