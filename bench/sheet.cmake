zelqon_bench(bench_sheet SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_sheet.cpp LIBS zelqon_app zelqon_testsupport PkgConfig::XLSXWRITER)
