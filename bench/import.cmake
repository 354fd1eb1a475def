# Import benchmark: dbadmin's CSV import against the sqlite3 and mariadb
# clients running the same statements. `ninja bench_import` runs it.
add_executable(kv_bench_import ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench_support.cpp)
target_link_libraries(kv_bench_import PRIVATE kv_testsupport)
add_custom_target(bench_import
    COMMAND kv_bench_import --dbadmin $<TARGET_FILE:dbadmin>
            --fixtures ${PROJECT_SOURCE_DIR}/dbadmin/tests/fixtures
    DEPENDS kv_bench_import dbadmin
    USES_TERMINAL
    COMMENT "Import benchmark: dbadmin against the database clients")
