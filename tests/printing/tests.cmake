zelqon_test(test_maindy SOURCES ${TEST_DIR}/test_maindy.cpp LIBS zelqon_printing)
