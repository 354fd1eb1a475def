# Export benchmark: dbadmin's CSV export of a 100,000-row SQLite table
# against `sqlite3 -csv` of the same table. `ninja bench_export` runs it.
add_executable(kv_bench_export ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench_support.cpp)
target_link_libraries(kv_bench_export PRIVATE SQLite::SQLite3 kv_testsupport)
add_custom_target(bench_export
    COMMAND kv_bench_export --dbadmin $<TARGET_FILE:dbadmin> --rows 100000
    DEPENDS kv_bench_export dbadmin
    USES_TERMINAL
    COMMENT "Export benchmark: dbadmin against sqlite3 -csv")
