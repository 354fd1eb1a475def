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

# dbadmin with recording operation steps, for the dispatcher's own logic.
add_executable(dbadmin_dispatch_probe ${PROJECT_SOURCE_DIR}/dbadmin/src/win_main.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/dispatcher_probe_ops.cpp)
target_link_libraries(dbadmin_dispatch_probe PRIVATE dbadmin_core kvwin_main)

add_executable(dbadmin_dispatcher_tests ${CMAKE_CURRENT_LIST_DIR}/dispatcher_test.cpp)
target_link_libraries(dbadmin_dispatcher_tests PRIVATE dbadmin_test_support GTest::gtest_main)
target_compile_definitions(dbadmin_dispatcher_tests PRIVATE
    KV_DISPATCH_PROBE_EXE="$<TARGET_FILE:dbadmin_dispatch_probe>")
add_dependencies(dbadmin_dispatcher_tests dbadmin dbadmin_dispatch_probe)
gtest_discover_tests(dbadmin_dispatcher_tests DISCOVERY_MODE PRE_TEST)

# dbadmin under lighttpd over HTTP. The fixture "lighttpd" starts the server
# on a free loopback port (written to lighttpd/port in the build tree) and
# stops it by its PID. kvtest::LighttpdPort() (support/cgi_run.h) reads the
# port; keep the state folder where it looks.
find_package(CURL REQUIRED)
set(KV_LIGHTTPD_STATE ${CMAKE_CURRENT_BINARY_DIR}/lighttpd)
add_test(NAME dbadmin.lighttpd.start
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/fixtures/lighttpd_start.sh ${KV_LIGHTTPD_STATE}
                 dbadmin=$<TARGET_FILE:dbadmin>)
add_test(NAME dbadmin.lighttpd.stop
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/fixtures/lighttpd_stop.sh ${KV_LIGHTTPD_STATE})
set_tests_properties(dbadmin.lighttpd.start PROPERTIES FIXTURES_SETUP lighttpd)
set_tests_properties(dbadmin.lighttpd.stop PROPERTIES FIXTURES_CLEANUP lighttpd)

add_executable(dbadmin_cgi_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/cgi_e2e_test.cpp)
target_link_libraries(dbadmin_cgi_e2e_tests PRIVATE dbadmin_test_support CURL::libcurl
                                                    GTest::gtest_main)
add_dependencies(dbadmin_cgi_e2e_tests dbadmin)
gtest_discover_tests(dbadmin_cgi_e2e_tests DISCOVERY_MODE PRE_TEST
                     PROPERTIES FIXTURES_REQUIRED lighttpd)
