zelqon_bench(bench_dayin SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_dayin.cpp LIBS zelqon_app zelqon_testsupport)
