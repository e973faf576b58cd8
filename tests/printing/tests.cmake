zelqon_test(test_maindy SOURCES ${TEST_DIR}/test_maindy.cpp LIBS zelqon_printing)
zelqon_test(test_fill SOURCES ${TEST_DIR}/test_fill.cpp ${TEST_DIR}/FillWindow.h ${TEST_DIR}/AddressFixture.h LIBS zelqon_printing)
zelqon_test(test_history SOURCES ${TEST_DIR}/test_history.cpp ${TEST_DIR}/FillWindow.h ${TEST_DIR}/AddressFixture.h LIBS zelqon_printing)
