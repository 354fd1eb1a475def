# Fuzz targets of the SOAP toolkit stand-in: the reader over arbitrary
# answers, and the DIME writer's messages read back by the tests' own reader.
kv_add_instrumented_library(soap_toolkit_core_fuzz FROM soap_toolkit_core)
kv_add_test_target(fuzz_soap_answer FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/soap_answer_fuzz.cpp
    LIBS soap_toolkit_core_fuzz
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/soap_answer)
kv_add_test_target(fuzz_dime_roundtrip FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dime_roundtrip_fuzz.cpp
    LIBS soap_toolkit_core_fuzz
    INCLUDES ${PROJECT_SOURCE_DIR}/platform/soap/tests
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/dime_roundtrip)
