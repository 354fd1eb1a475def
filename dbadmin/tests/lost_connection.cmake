# A connection that goes away during a run: on the test driver, and on a
# MariaDB server of this group's own (fixture "mariadb_lost"), which the test
# stops in the middle of an import and starts again; no other test uses that
# server, so stopping it disturbs none of them.
if(KV_MARIADB_TESTS)
    set(kv_lost_services ${KV_TEST_SERVICES_DIR}/lost)
    add_test(NAME fixture.mariadb_lost.start
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/fixtures/mariadb_start.sh ${kv_lost_services})
    set_tests_properties(fixture.mariadb_lost.start PROPERTIES FIXTURES_SETUP mariadb_lost
                         TIMEOUT 120)
    add_test(NAME fixture.mariadb_lost.stop
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/fixtures/mariadb_stop.sh ${kv_lost_services})
    set_tests_properties(fixture.mariadb_lost.stop PROPERTIES FIXTURES_CLEANUP mariadb_lost
                         TIMEOUT 60)
endif()

add_executable(dbadmin_lost_connection_tests ${CMAKE_CURRENT_LIST_DIR}/lost_connection_test.cpp)
target_link_libraries(dbadmin_lost_connection_tests PRIVATE dbadmin_test_support
                                                            GTest::gtest_main)
add_dependencies(dbadmin_lost_connection_tests dbadmin)
gtest_discover_tests(dbadmin_lost_connection_tests
    TEST_PREFIX lost.
    DISCOVERY_MODE PRE_TEST
    PROPERTIES FIXTURES_REQUIRED mariadb_lost LABELS db TIMEOUT 300)
