# Fuzz target of the COM server framework: the registration-script parser
# (parsing only; nothing is written to a registry). Its source is compiled
# in for coverage.
kv_add_fuzz_target(fuzz_registration_script
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/registration_script_fuzz.cpp
            ${PROJECT_SOURCE_DIR}/platform/src/comserver/registration_script.cpp
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/registration_script)
target_include_directories(fuzz_registration_script PRIVATE
    ${PROJECT_SOURCE_DIR}/platform/include/win ${PROJECT_SOURCE_DIR}/platform/include
    ${PROJECT_SOURCE_DIR}/platform/src)
