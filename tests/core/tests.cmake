zelqon_test(test_printlist SOURCES ${TEST_DIR}/test_printlist.cpp ${TEST_DIR}/StoreDb.h LIBS zelqon_core)
zelqon_test(test_templatestore SOURCES ${TEST_DIR}/test_templatestore.cpp ${TEST_DIR}/StoreDb.h LIBS zelqon_core)
