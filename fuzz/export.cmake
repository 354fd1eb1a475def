# The export's field quoting read back by the import's CSV reader.
kv_add_fuzz_target(fuzz_export_roundtrip
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_roundtrip_fuzz.cpp
            ${PROJECT_SOURCE_DIR}/dbadmin/src/ops/export_fields.cpp
            ${PROJECT_SOURCE_DIR}/dbadmin/src/files/csv_reader.cpp
    LIBS dbadmin_core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/export)
