# Tests of dbadmin's front: the request and its form fields, the pages, the
# product registry settings, the dispatcher through the real program, and
# the program under lighttpd over HTTP.
kv_add_test_target(dbadmin_request_tests GTEST
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/request_test.cpp
    LIBS dbadmin_test_support
    PRE_TEST)


kv_add_test_target(dbadmin_pages_tests GTEST
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/pages_test.cpp
    LIBS dbadmin_test_support
    PRE_TEST)

kv_add_test_target(dbadmin_settings_tests GTEST
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
    LIBS dbadmin_test_support
    PRE_TEST)

# dbadmin with recording operation steps, for the dispatcher's own logic.
add_executable(dbadmin_dispatch_probe ${PROJECT_SOURCE_DIR}/dbadmin/src/win_main.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/dispatcher_probe_ops.cpp)
target_link_libraries(dbadmin_dispatch_probe PRIVATE dbadmin_core kvwin_main)

kv_add_test_target(dbadmin_dispatcher_tests GTEST
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/dispatcher_test.cpp
    LIBS dbadmin_test_support
    DEFINITIONS KV_DISPATCH_PROBE_EXE="$<TARGET_FILE:dbadmin_dispatch_probe>"
    DEPENDS dbadmin dbadmin_dispatch_probe
    PRE_TEST)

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

kv_add_test_target(dbadmin_cgi_e2e_tests GTEST
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cgi_e2e_test.cpp
    LIBS dbadmin_test_support CURL::libcurl
    DEPENDS dbadmin
    PRE_TEST
    PROPERTIES FIXTURES_REQUIRED lighttpd)
