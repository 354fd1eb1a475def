# Fuzz target of the platform layer: the registry export format read by
# `kvwin reg import`. Its sources are compiled in for coverage.
set(kv_kvwin_src ${PROJECT_SOURCE_DIR}/platform/kvwin)

kv_add_fuzz_target(fuzz_reg_export
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/reg_export_fuzz.cpp ${kv_kvwin_src}/export_format.cpp
            ${kv_kvwin_src}/value_types.cpp
    LIBS kvwin_platform
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/reg_export)
target_include_directories(fuzz_reg_export PRIVATE ${kv_kvwin_src})
