# Registry benchmark: the platform layer's registry calls against plain
# SQLite statements doing the same work on one table, and enumeration of a
# small against a large key (per-item cost must stay flat). `ninja
# bench_registry` runs it.
add_executable(kv_bench_registry ${CMAKE_CURRENT_LIST_DIR}/registry_bench.cpp)
target_link_libraries(kv_bench_registry PRIVATE kvwin_platform kv_testsupport SQLite::SQLite3)
add_custom_target(bench_registry
    COMMAND kv_bench_registry
    DEPENDS kv_bench_registry
    USES_TERMINAL
    COMMENT "Registry benchmark: registry calls against plain SQLite")
