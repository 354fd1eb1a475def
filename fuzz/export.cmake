# The export's field quoting read back by the import's CSV reader.
kv_add_test_target(fuzz_export_roundtrip FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_roundtrip_fuzz.cpp
    LIBS dbadmin_core_fuzz kv_testsupport
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/export)
