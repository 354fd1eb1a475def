# Tests of the schema and data engine: the type rules and table texts as
# unit tests, and the engine through the real dbadmin program on SQLite,
# MariaDB and the test driver that poses as other DBMS kinds.
add_executable(dbadmin_engine_tests ${CMAKE_CURRENT_LIST_DIR}/engine_texts_test.cpp)
target_link_libraries(dbadmin_engine_tests PRIVATE dbadmin_test_support GTest::gtest_main)
gtest_discover_tests(dbadmin_engine_tests DISCOVERY_MODE PRE_TEST)

add_executable(dbadmin_engine_run_tests ${CMAKE_CURRENT_LIST_DIR}/engine_run_test.cpp)
target_link_libraries(dbadmin_engine_run_tests PRIVATE dbadmin_test_support GTest::gtest_main)
add_dependencies(dbadmin_engine_run_tests dbadmin)
gtest_discover_tests(dbadmin_engine_run_tests
    TEST_PREFIX engine.
    DISCOVERY_MODE PRE_TEST
    PROPERTIES FIXTURES_REQUIRED mariadb LABELS db TIMEOUT 300)
