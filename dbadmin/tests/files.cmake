# Tests of dbadmin's file layer: the CSV tokenizer, the definition files, the
# SQL literals and the tolerant execution of statements.
add_executable(dbadmin_files_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/csv_reader_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/definition_files_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sql_literals_test.cpp)
target_link_libraries(dbadmin_files_tests PRIVATE dbadmin_test_support GTest::gtest_main)
gtest_discover_tests(dbadmin_files_tests TEST_PREFIX "files." DISCOVERY_TIMEOUT 60)

# ExecuteTolerating on SQLite, on the MariaDB server of the "mariadb" fixture
# and through the test driver posing as SQL Server.
add_executable(dbadmin_files_db_tests ${CMAKE_CURRENT_SOURCE_DIR}/tolerant_execution_test.cpp)
target_link_libraries(dbadmin_files_db_tests PRIVATE dbadmin_test_support GTest::gtest_main)
gtest_discover_tests(dbadmin_files_db_tests
    TEST_PREFIX "files."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES FIXTURES_REQUIRED mariadb LABELS db TIMEOUT 120)
