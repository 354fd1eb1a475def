# get_version of dbadmin through lighttpd against a minimal C CGI program,
# and against the same program linked with the ODBC driver manager.
find_package(CURL REQUIRED)
add_executable(get_version_baseline_cgi ${CMAKE_CURRENT_LIST_DIR}/get_version_baseline_cgi.c)
add_executable(get_version_baseline_odbc_cgi ${CMAKE_CURRENT_LIST_DIR}/get_version_baseline_cgi.c)
target_compile_definitions(get_version_baseline_odbc_cgi PRIVATE KV_BASELINE_LINKS_ODBC)
target_link_libraries(get_version_baseline_odbc_cgi PRIVATE PkgConfig::ODBC)
target_link_options(get_version_baseline_odbc_cgi PRIVATE -Wl,--no-as-needed)
add_executable(get_version_bench ${CMAKE_CURRENT_LIST_DIR}/get_version_bench.cpp)
target_link_libraries(get_version_bench PRIVATE CURL::libcurl)
target_compile_definitions(get_version_bench PRIVATE
    KV_DBADMIN_EXE="$<TARGET_FILE:dbadmin>"
    KV_BASELINE_CGI="$<TARGET_FILE:get_version_baseline_cgi>"
    KV_BASELINE_ODBC_CGI="$<TARGET_FILE:get_version_baseline_odbc_cgi>"
    KV_LIGHTTPD_START="${PROJECT_SOURCE_DIR}/dbadmin/tests/fixtures/lighttpd_start.sh"
    KV_LIGHTTPD_STOP="${PROJECT_SOURCE_DIR}/dbadmin/tests/fixtures/lighttpd_stop.sh"
    KV_BENCH_STATE_DIR="${CMAKE_CURRENT_BINARY_DIR}/get_version_lighttpd")
add_dependencies(get_version_bench dbadmin get_version_baseline_cgi get_version_baseline_odbc_cgi)
