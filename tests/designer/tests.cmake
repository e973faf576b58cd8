zelqon_test(test_sheji SOURCES ${TEST_DIR}/test_sheji.cpp ${TEST_DIR}/DesignerFixture.h LIBS zelqon_designer)
