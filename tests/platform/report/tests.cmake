zelqon_test(test_report SOURCES ${TEST_DIR}/test_report.cpp ${TEST_DIR}/WaybillFixture.h LIBS zelqon_views)
