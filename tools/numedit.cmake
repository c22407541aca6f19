# Exhaustive and sampled check of real field editing against an independent model.
ulpx_add_tool(verify_numedit SOURCES tools/verify_numedit.cpp LIBS ulpx_numedit)
