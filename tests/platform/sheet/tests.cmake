zelqon_test(test_sheet SOURCES ${TEST_DIR}/test_sheet.cpp ${TEST_DIR}/SheetTestSupport.h LIBS zelqon_sheet)
target_compile_definitions(test_sheet PRIVATE SHEET_DATA="${TEST_DIR}/data")
