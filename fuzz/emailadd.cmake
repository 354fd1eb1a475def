# Fuzz target of KVEmailAdd's document builders: the caller's texts through
# the escaping, the stop rule's numeric test and rounding, and the file list.
kv_add_instrumented_library(kvemailadd_core_fuzz FROM kvemailadd_core)
kv_add_test_target(fuzz_emailadd_document FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/emailadd_document_fuzz.cpp
    LIBS kvemailadd_core_fuzz
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/emailadd)
