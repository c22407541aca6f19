# Console input: the record source, character reads, list-directed reads,
# and the replay of the kept fuzz inputs.
ulpx_add_test(input_test SOURCES tests/input_test.cpp LIBS ulpx_input)
ulpx_add_test(input_list_test SOURCES tests/input_list_test.cpp LIBS ulpx_input)
ulpx_add_test(input_corpus_test SOURCES tests/input_corpus_test.cpp LIBS ulpx_input)
ulpx_add_test(input_terminal_test SOURCES tests/input_terminal_test.cpp LIBS ulpx_input)
target_link_libraries(input_terminal_test PRIVATE util)
