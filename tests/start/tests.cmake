zelqon_test(test_login SOURCES ${TEST_DIR}/test_login.cpp ${TEST_DIR}/ProgramRun.h LIBS zelqon_app)
zelqon_test(test_shuju SOURCES ${TEST_DIR}/test_shuju.cpp LIBS zelqon_start)
zelqon_test(test_passedit SOURCES ${TEST_DIR}/test_passedit.cpp ${TEST_DIR}/ProgramRun.h LIBS zelqon_app)
