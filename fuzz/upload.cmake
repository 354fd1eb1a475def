# KVHelper's upload parser: ParseAndSaveFile on a Helper object, saving into
# a scratch folder.
kv_add_instrumented_library(kvhelper_core_fuzz FROM kvhelper_core)
kv_add_test_target(fuzz_upload FUZZ
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/upload_fuzz.cpp
    LIBS kvhelper_core_fuzz kv_testsupport
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/upload)
