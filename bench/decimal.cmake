# Decimal text to single on short, long and subnormal tokens (build with -DCMAKE_BUILD_TYPE=Release).
ulpx_add_bench(decimal_bench SOURCES bench/decimal_bench.cpp LIBS ulpx_decimal)
