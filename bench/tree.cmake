zelqon_bench(bench_tree SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_tree.cpp LIBS zelqon_views zelqon_testsupport)
