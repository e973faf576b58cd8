zelqon_test(test_connection SOURCES ${TEST_DIR}/test_connection.cpp LIBS zelqon_data)
