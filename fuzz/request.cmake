# The CGI request parser and URL decoder of dbadmin.
kv_add_test_target(request_fuzz FUZZ
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/request_fuzz.cpp
    LIBS dbadmin_core_fuzz
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/request)
