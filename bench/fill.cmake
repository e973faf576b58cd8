zelqon_bench(bench_fill SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_fill.cpp LIBS zelqon_printing zelqon_testsupport)
