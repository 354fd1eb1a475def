# Tests of dbadmin's database layer (src/db), the test ODBC driver and the
# MariaDB fixture that every database test group may require.

# The test ODBC driver: SQLite posing as another DBMS (see its source).
pkg_check_modules(ODBCINST REQUIRED IMPORTED_TARGET odbcinst)
add_library(kv_odbc_test_driver MODULE ${CMAKE_CURRENT_SOURCE_DIR}/odbc_test_driver/test_driver.cpp)
target_link_libraries(kv_odbc_test_driver PRIVATE PkgConfig::ODBCINST ${CMAKE_DL_LIBS})
target_include_directories(kv_odbc_test_driver PRIVATE ${ODBC_INCLUDE_DIRS})
set_target_properties(kv_odbc_test_driver PROPERTIES PREFIX "" OUTPUT_NAME "kv_odbc_test_driver")

# odbc_setup registers the driver and knows whether MariaDB cases run.
add_dependencies(dbadmin_test_support kv_odbc_test_driver)
target_link_libraries(dbadmin_test_support PUBLIC PkgConfig::ODBCINST)
if(KV_MARIADB_TESTS)
    set(kv_mariadb_tests 1)
else()
    set(kv_mariadb_tests 0)
endif()
target_compile_definitions(dbadmin_test_support PUBLIC
    KV_ODBC_TEST_DRIVER="$<TARGET_FILE:kv_odbc_test_driver>"
    KV_MARIADB_TESTS=${kv_mariadb_tests})

# The MariaDB server of the database tests: fixture "mariadb".
set(KV_TEST_SERVICES_DIR ${PROJECT_BINARY_DIR}/test-services)
if(KV_MARIADB_TESTS)
    add_test(NAME fixture.mariadb.start
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/mariadb_start.sh ${KV_TEST_SERVICES_DIR})
    set_tests_properties(fixture.mariadb.start PROPERTIES FIXTURES_SETUP mariadb TIMEOUT 120
                         RESOURCE_LOCK mariadb_server)
    add_test(NAME fixture.mariadb.stop
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/mariadb_stop.sh ${KV_TEST_SERVICES_DIR})
    set_tests_properties(fixture.mariadb.stop PROPERTIES FIXTURES_CLEANUP mariadb TIMEOUT 60
                         RESOURCE_LOCK mariadb_server)
endif()

# Each db_*_test.cpp is one test executable.
file(GLOB DB_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/db_*_test.cpp)
add_custom_target(dbadmin_db_tests)
foreach(source ${DB_TEST_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    kv_add_test_target(dbadmin_${name} GTEST
        SOURCES ${source}
        LIBS dbadmin_test_support
        PREFIX db. PRE_TEST
        PROPERTIES FIXTURES_REQUIRED mariadb LABELS db TIMEOUT 120)
    add_dependencies(dbadmin_db_tests dbadmin_${name})
endforeach()
# The sanitized dbadmin keeps libodbcinst (and its libltdl) loaded from the
# start (dbadmin/CMakeLists.txt).
target_compile_definitions(dbadmin_db_lazy_driver_manager_test PRIVATE
    KV_DBADMIN_HOLDS_ODBCINST=$<BOOL:${KV_SANITIZE}>)
