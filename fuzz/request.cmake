# The CGI request parser and URL decoder of dbadmin, compiled into the target
# so that libFuzzer sees their coverage.
kv_add_fuzz_target(request_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/request_fuzz.cpp
            ${PROJECT_SOURCE_DIR}/dbadmin/src/request/cgi_request.cpp
            ${PROJECT_SOURCE_DIR}/dbadmin/src/request/url_decode.cpp
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/request)
target_include_directories(request_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/dbadmin/src)
