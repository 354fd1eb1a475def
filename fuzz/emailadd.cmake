# Fuzz target of KVEmailAdd's document builders: the caller's texts through
# the escaping, the stop rule's numeric test and rounding, and the file list.
set(kv_emailadd_src ${PROJECT_SOURCE_DIR}/emailadd/src)

kv_add_fuzz_target(fuzz_emailadd_document
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/emailadd_document_fuzz.cpp ${kv_emailadd_src}/kv_client.cpp
            ${kv_emailadd_src}/document_text.cpp ${kv_emailadd_src}/xml_escape.cpp
            ${kv_emailadd_src}/stop_rule.cpp ${kv_emailadd_src}/vb_error.cpp
    LIBS kvwin_platform_headers
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/emailadd)
target_include_directories(fuzz_emailadd_document PRIVATE ${kv_emailadd_src})
