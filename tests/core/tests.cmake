zelqon_test(test_login SOURCES ${TEST_DIR}/test_login.cpp LIBS zelqon_printing)
zelqon_test(test_treeutils SOURCES ${TEST_DIR}/test_treeutils.cpp ${TEST_DIR}/TreeFixture.h LIBS zelqon_core)
zelqon_test(test_treefill SOURCES ${TEST_DIR}/test_treefill.cpp ${TEST_DIR}/TreeFixture.h LIBS zelqon_core)
zelqon_test(test_shuju SOURCES ${TEST_DIR}/test_shuju.cpp LIBS zelqon_core)
