zelqon_bench(bench_designer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_designer.cpp LIBS zelqon_designer zelqon_testsupport)
