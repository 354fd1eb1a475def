# Tests of dbadmin's file layer: the CSV tokenizer, the definition files, the
# SQL literals and the tolerant execution of statements.
kv_add_test_target(dbadmin_files_tests GTEST
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/csv_reader_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/definition_files_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/sql_literals_test.cpp
    LIBS dbadmin_test_support
    PREFIX files.)

# ExecuteTolerating on SQLite, on the MariaDB server of the "mariadb" fixture
# and through the test driver posing as SQL Server.
kv_add_test_target(dbadmin_files_db_tests GTEST
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tolerant_execution_test.cpp
    LIBS dbadmin_test_support
    PREFIX files. PRE_TEST
    PROPERTIES FIXTURES_REQUIRED mariadb LABELS db TIMEOUT 120)
