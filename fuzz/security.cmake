# Fuzz target of the security calls: SID text from outside
# (ConvertStringSidToSidW) and access lists as bytes (IsValidAcl, GetAce).
kv_add_test_target(fuzz_security_text FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/security_text_fuzz.cpp
    LIBS kvwin_platform_fuzz
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/security)
