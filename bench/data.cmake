zelqon_bench(bench_grid SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_grid.cpp LIBS zelqon_ui zelqon_testsupport Qt6::Widgets)
zelqon_bench(bench_savetodb SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_savetodb.cpp LIBS zelqon_start zelqon_testsupport)
