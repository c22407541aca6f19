# The sweep benchmark: the program against a floor that makes the same
# write calls with precomputed bytes.
if(TARGET ulpexplore)
  add_executable(sweep_floor bench/sweep_floor.cpp)
  ulpx_add_bench(sweep_bench SOURCES bench/sweep_bench.cpp)
  target_compile_definitions(sweep_bench PRIVATE
    ULPX_PROGRAM="$<TARGET_FILE:ulpexplore>"
    ULPX_FLOOR="$<TARGET_FILE:sweep_floor>")
  add_dependencies(sweep_bench ulpexplore sweep_floor)
endif()
