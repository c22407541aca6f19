# Real field editing against std::to_chars and snprintf (build with -DCMAKE_BUILD_TYPE=Release).
ulpx_add_bench(numedit_bench SOURCES bench/numedit_bench.cpp LIBS ulpx_numedit)
