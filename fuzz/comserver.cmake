# Fuzz target of the COM server framework: the registration-script parser
# (parsing only; nothing is written to a registry).
kv_add_test_target(fuzz_registration_script FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/registration_script_fuzz.cpp
    LIBS kvwin_platform_fuzz
    INCLUDES ${PROJECT_SOURCE_DIR}/platform/src
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/registration_script)
