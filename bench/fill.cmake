zelqon_bench(bench_fill SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_fill.cpp LIBS zelqon_app zelqon_testsupport)
