zelqon_test(test_dialogs SOURCES ${TEST_DIR}/test_dialogs.cpp LIBS zelqon_ui)
zelqon_test(test_image SOURCES ${TEST_DIR}/test_image.cpp LIBS zelqon_ui)
zelqon_test(test_treeview SOURCES ${TEST_DIR}/test_treeview.cpp LIBS zelqon_ui)
zelqon_test(test_designcontrols SOURCES ${TEST_DIR}/test_designcontrols.cpp LIBS zelqon_ui)
