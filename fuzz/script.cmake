# Fuzz target of `kvwin script`: the tokenizer and parser of the script
# language (parsing only; nothing is run). Their sources are compiled in for
# coverage.
set(kv_script_src ${PROJECT_SOURCE_DIR}/platform/kvwin/script)

kv_add_fuzz_target(fuzz_script_parser
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/script_parser_fuzz.cpp ${kv_script_src}/lexer.cpp
            ${kv_script_src}/parser.cpp ${kv_script_src}/script_error.cpp
    LIBS kvwin_platform_headers
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/script)
target_include_directories(fuzz_script_parser PRIVATE ${kv_script_src})
