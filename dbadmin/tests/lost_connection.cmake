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

kv_add_test_target(dbadmin_lost_connection_tests GTEST
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/lost_connection_test.cpp
    LIBS dbadmin_test_support
    DEPENDS dbadmin
    PREFIX lost. PRE_TEST
    PROPERTIES FIXTURES_REQUIRED mariadb_lost LABELS db TIMEOUT 300)
