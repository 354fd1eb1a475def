# Fuzz target of the platform layer: the registry export format read by
# `kvwin reg import`.
kv_add_test_target(fuzz_reg_export FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/reg_export_fuzz.cpp
    LIBS kvwin_tool_core_fuzz
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/reg_export)
