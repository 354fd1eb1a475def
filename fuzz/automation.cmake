# Fuzz targets of the automation layer: coercion of outside text with
# VariantChangeType, and code-page conversion round trips.
kv_add_test_target(fuzz_variant_change_type FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/variant_change_type_fuzz.cpp
    LIBS kvwin_platform_fuzz
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/variant_text)

kv_add_test_target(fuzz_code_page_roundtrip FUZZ
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/code_page_roundtrip_fuzz.cpp
    LIBS kvwin_platform_fuzz
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/code_page)
