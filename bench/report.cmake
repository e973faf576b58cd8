zelqon_bench(bench_report_pdf SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_report_pdf.cpp LIBS zelqon_views zelqon_testsupport)
target_include_directories(bench_report_pdf PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/report)
zelqon_bench(bench_report_preview SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_report_preview.cpp LIBS zelqon_views zelqon_testsupport)
target_include_directories(bench_report_preview PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/report)
