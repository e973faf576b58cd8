zelqon_test(test_login SOURCES ${TEST_DIR}/test_login.cpp LIBS zelqon_printing)
