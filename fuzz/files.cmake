# Fuzz targets of dbadmin's file layer: the CSV tokenizer and the two
# definition file loaders. The sources under test are compiled into each
# target so that they carry the fuzzer's coverage instrumentation.
set(kv_files_src ${PROJECT_SOURCE_DIR}/dbadmin/src/files)
set(kv_files_fuzz ${CMAKE_CURRENT_SOURCE_DIR})

kv_add_fuzz_target(fuzz_csv_tokenizer
    SOURCES ${kv_files_fuzz}/csv_tokenizer_fuzz.cpp ${kv_files_src}/csv_reader.cpp
    LIBS dbadmin_core
    CORPUS ${kv_files_fuzz}/corpus/csv)
kv_add_fuzz_target(fuzz_table_def
    SOURCES ${kv_files_fuzz}/table_def_fuzz.cpp ${kv_files_src}/csv_reader.cpp
            ${kv_files_src}/definition_files.cpp
    LIBS dbadmin_core
    CORPUS ${kv_files_fuzz}/corpus/tabledef)
kv_add_fuzz_target(fuzz_column_def
    SOURCES ${kv_files_fuzz}/column_def_fuzz.cpp ${kv_files_src}/csv_reader.cpp
            ${kv_files_src}/definition_files.cpp
    LIBS dbadmin_core
    CORPUS ${kv_files_fuzz}/corpus/columndef)
