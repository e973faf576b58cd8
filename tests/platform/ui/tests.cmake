zelqon_test(test_dialogs SOURCES ${TEST_DIR}/test_dialogs.cpp LIBS zelqon_ui)
