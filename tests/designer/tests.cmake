zelqon_test(test_sheji_tree SOURCES ${TEST_DIR}/test_sheji_tree.cpp ${TEST_DIR}/DesignerFixture.h LIBS zelqon_designer)
zelqon_test(test_sheji_picture SOURCES ${TEST_DIR}/test_sheji_picture.cpp ${TEST_DIR}/DesignerFixture.h LIBS zelqon_designer)
zelqon_test(test_sheji_catalogue SOURCES ${TEST_DIR}/test_sheji_catalogue.cpp ${TEST_DIR}/DesignerFixture.h LIBS zelqon_designer)
zelqon_test(test_sheji_layout SOURCES ${TEST_DIR}/test_sheji_layout.cpp ${TEST_DIR}/DesignerFixture.h LIBS zelqon_designer)
