# get_version of dbadmin through lighttpd against a minimal C CGI program.
find_package(CURL REQUIRED)
add_executable(get_version_baseline_cgi ${CMAKE_CURRENT_LIST_DIR}/get_version_baseline_cgi.c)
add_executable(get_version_bench ${CMAKE_CURRENT_LIST_DIR}/get_version_bench.cpp)
target_link_libraries(get_version_bench PRIVATE CURL::libcurl)
target_compile_definitions(get_version_bench PRIVATE
    KV_DBADMIN_EXE="$<TARGET_FILE:dbadmin>"
    KV_BASELINE_CGI="$<TARGET_FILE:get_version_baseline_cgi>"
    KV_LIGHTTPD_START="${PROJECT_SOURCE_DIR}/dbadmin/tests/fixtures/lighttpd_start.sh"
    KV_LIGHTTPD_STOP="${PROJECT_SOURCE_DIR}/dbadmin/tests/fixtures/lighttpd_stop.sh"
    KV_BENCH_STATE_DIR="${CMAKE_CURRENT_BINARY_DIR}/get_version_lighttpd")
add_dependencies(get_version_bench dbadmin get_version_baseline_cgi)
