zelqon_test(test_treeutils SOURCES ${TEST_DIR}/test_treeutils.cpp ${TEST_DIR}/TreeFixture.h LIBS zelqon_views)
zelqon_test(test_treefill SOURCES ${TEST_DIR}/test_treefill.cpp ${TEST_DIR}/TreeFixture.h LIBS zelqon_views)
zelqon_test(test_templatepicture SOURCES ${TEST_DIR}/test_templatepicture.cpp LIBS zelqon_views)
zelqon_test(test_waybillreport SOURCES ${TEST_DIR}/test_waybillreport.cpp LIBS zelqon_views)
