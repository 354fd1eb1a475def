# Fuzz targets of dbadmin's file layer: the CSV tokenizer and the two
# definition file loaders.
kv_add_test_target(fuzz_csv_tokenizer FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/csv_tokenizer_fuzz.cpp
    LIBS dbadmin_core_fuzz kv_testsupport
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/csv)
kv_add_test_target(fuzz_table_def FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/table_def_fuzz.cpp
    LIBS dbadmin_core_fuzz kv_testsupport
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tabledef)
kv_add_test_target(fuzz_column_def FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/column_def_fuzz.cpp
    LIBS dbadmin_core_fuzz kv_testsupport
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/columndef)
