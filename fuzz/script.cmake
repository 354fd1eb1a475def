# Fuzz target of `kvwin script`: the tokenizer and parser of the script
# language (parsing only; nothing is run).
kv_add_test_target(fuzz_script_parser FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/script_parser_fuzz.cpp
    LIBS kvwin_tool_core_fuzz
    INCLUDES ${PROJECT_SOURCE_DIR}/platform/kvwin/script
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/script)
