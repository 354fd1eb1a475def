# Tests of the schema and data engine: the type rules and table texts as
# unit tests, and the engine through the real dbadmin program on SQLite,
# MariaDB and the test driver that poses as other DBMS kinds.
kv_add_test_target(dbadmin_engine_tests GTEST
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_texts_test.cpp
    LIBS dbadmin_test_support
    PRE_TEST)

kv_add_test_target(dbadmin_engine_run_tests GTEST
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_run_test.cpp
    LIBS dbadmin_test_support
    DEPENDS dbadmin
    PREFIX engine. PRE_TEST
    PROPERTIES FIXTURES_REQUIRED mariadb LABELS db TIMEOUT 300)
