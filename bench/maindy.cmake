zelqon_bench(bench_maindy SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_maindy.cpp LIBS zelqon_app zelqon_testsupport)
