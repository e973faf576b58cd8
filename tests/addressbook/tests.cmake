zelqon_test(test_kehuweihu SOURCES ${TEST_DIR}/test_kehuweihu.cpp ${TEST_DIR}/AddressBookFixture.h LIBS zelqon_addressbook)
zelqon_test(test_exchange SOURCES ${TEST_DIR}/test_exchange.cpp ${TEST_DIR}/AddressBookFixture.h LIBS zelqon_addressbook)
