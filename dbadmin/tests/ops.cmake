# Tests of the operation steps: export, maintenance, store state and DBMS
# settings. ops_fields_test.cpp holds the unit tests of the export's field
# and folder rules; every other ops_*_test.cpp runs the steps on SQLite and
# on the MariaDB server of the "mariadb" fixture, mostly through the real
# dbadmin program.
add_executable(dbadmin_ops_fields_tests ${CMAKE_CURRENT_LIST_DIR}/ops_fields_test.cpp)
target_link_libraries(dbadmin_ops_fields_tests PRIVATE dbadmin_test_support GTest::gtest_main)
gtest_discover_tests(dbadmin_ops_fields_tests TEST_PREFIX ops. DISCOVERY_TIMEOUT 60)

file(GLOB OPS_DB_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ops_*_test.cpp)
list(FILTER OPS_DB_TEST_SOURCES EXCLUDE REGEX "/ops_fields_test\\.cpp$")
add_custom_target(dbadmin_ops_tests)
add_dependencies(dbadmin_ops_tests dbadmin_ops_fields_tests)
foreach(source ${OPS_DB_TEST_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    add_executable(dbadmin_${name} ${source})
    target_link_libraries(dbadmin_${name} PRIVATE dbadmin_test_support GTest::gtest_main)
    add_dependencies(dbadmin_${name} dbadmin)
    add_dependencies(dbadmin_ops_tests dbadmin_${name})
    gtest_discover_tests(dbadmin_${name}
        TEST_PREFIX ops.
        DISCOVERY_MODE PRE_TEST
        PROPERTIES FIXTURES_REQUIRED mariadb LABELS db TIMEOUT 300)
endforeach()
