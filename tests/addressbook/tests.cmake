zelqon_test(test_kehuweihu SOURCES ${TEST_DIR}/test_kehuweihu.cpp ${TEST_DIR}/AddressBookFixture.h LIBS zelqon_addressbook)
