# Tests of the operation steps: export, maintenance, store state and DBMS
# settings. ops_fields_test.cpp holds the unit tests of the export's field
# and folder rules; every other ops_*_test.cpp runs the steps on SQLite and
# on the MariaDB server of the "mariadb" fixture, mostly through the real
# dbadmin program.
kv_add_test_target(dbadmin_ops_fields_tests GTEST
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ops_fields_test.cpp
    LIBS dbadmin_test_support
    PREFIX ops.)

file(GLOB OPS_DB_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ops_*_test.cpp)
list(FILTER OPS_DB_TEST_SOURCES EXCLUDE REGEX "/ops_fields_test\\.cpp$")
add_custom_target(dbadmin_ops_tests)
add_dependencies(dbadmin_ops_tests dbadmin_ops_fields_tests)
foreach(source ${OPS_DB_TEST_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    kv_add_test_target(dbadmin_${name} GTEST
        SOURCES ${source}
        LIBS dbadmin_test_support
        DEPENDS dbadmin
        PREFIX ops. PRE_TEST
        PROPERTIES FIXTURES_REQUIRED mariadb LABELS db TIMEOUT 300)
    add_dependencies(dbadmin_ops_tests dbadmin_${name})
endforeach()
