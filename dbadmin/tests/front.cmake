# Tests of dbadmin's front: the request and its form fields, the pages, the
# product registry settings, the dispatcher through the real program, and
# the program under lighttpd over HTTP.
add_executable(dbadmin_request_tests ${CMAKE_CURRENT_LIST_DIR}/request_test.cpp)
target_link_libraries(dbadmin_request_tests PRIVATE dbadmin_test_support GTest::gtest_main)
gtest_discover_tests(dbadmin_request_tests DISCOVERY_MODE PRE_TEST)


add_executable(dbadmin_pages_tests ${CMAKE_CURRENT_LIST_DIR}/pages_test.cpp)
target_link_libraries(dbadmin_pages_tests PRIVATE dbadmin_test_support GTest::gtest_main)
gtest_discover_tests(dbadmin_pages_tests DISCOVERY_MODE PRE_TEST)

add_executable(dbadmin_settings_tests ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp)
target_link_libraries(dbadmin_settings_tests PRIVATE dbadmin_test_support GTest::gtest_main)
gtest_discover_tests(dbadmin_settings_tests DISCOVERY_MODE PRE_TEST)
