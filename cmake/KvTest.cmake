# Registering tests and fuzz targets, one way for every folder.
#
#   kv_add_test_target(<name> GTEST|FUZZ
#       SOURCES <files...>          the program's sources
#       [LIBS <targets...>]         what it links (GoogleTest comes with GTEST)
#       [INCLUDES <dirs...>] [DEFINITIONS <NAME=VALUE...>] [DEPENDS <targets...>]
#       GTEST: [PREFIX <prefix>]    put before every test name
#              [PRE_TEST]           list the tests when CTest runs, not when built
#              [PROPERTIES <name value...>]   CTest properties of every test
#       FUZZ:  [CORPUS <folder>])   the seed inputs
#
# A GTEST program becomes one CTest test per GoogleTest case. A FUZZ program
# is a libFuzzer target built with AddressSanitizer and UndefinedBehavior-
# Sanitizer, run by CTest as fuzz.<name> for KV_FUZZ_SECONDS over a work
# corpus in the build tree, seeded from CORPUS. Code under test reaches a
# fuzz target instrumented through kv_add_instrumented_library.
set(KV_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined)
set(KV_FUZZ_LIBRARY_FLAGS -fsanitize=fuzzer-no-link,address,undefined)

function(kv_add_test_target name kind)
    cmake_parse_arguments(ARG "PRE_TEST" "PREFIX;CORPUS"
                          "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(ARG_INCLUDES)
        target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
    endif()
    if(ARG_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    endif()
    if(ARG_DEPENDS)
        add_dependencies(${name} ${ARG_DEPENDS})
    endif()

    if(kind STREQUAL "GTEST")
        target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
        set(discovery)
        if(ARG_PRE_TEST)
            set(discovery DISCOVERY_MODE PRE_TEST)
        endif()
        set(properties)
        if(ARG_PROPERTIES)
            set(properties PROPERTIES ${ARG_PROPERTIES})
        endif()
        gtest_discover_tests(${name} TEST_PREFIX "${ARG_PREFIX}" DISCOVERY_TIMEOUT 60 ${discovery}
                             ${properties})
    elseif(kind STREQUAL "FUZZ")
        target_compile_options(${name} PRIVATE ${KV_FUZZ_FLAGS})
        target_link_options(${name} PRIVATE ${KV_FUZZ_FLAGS})
        set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
        file(MAKE_DIRECTORY ${work})
        add_test(NAME fuzz.${name}
                 COMMAND ${name} -max_total_time=${KV_FUZZ_SECONDS} -rss_limit_mb=2048 ${work}
                         ${ARG_CORPUS}
                 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
    else()
        message(FATAL_ERROR "kv_add_test_target(${name}): kind must be GTEST or FUZZ")
    endif()
endfunction()

# kv_add_instrumented_library(<name> FROM <library>)
# A static library of the same sources, include folders, definitions and
# libraries as <library>, compiled with the fuzzer's coverage and the
# sanitizers, for fuzz targets to link in place of <library>.
function(kv_add_instrumented_library name)
    cmake_parse_arguments(ARG "" "FROM" "" ${ARGN})
    get_target_property(sources ${ARG_FROM} SOURCES)
    get_target_property(source_dir ${ARG_FROM} SOURCE_DIR)
    set(absolute)
    foreach(source ${sources})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
        list(APPEND absolute ${source})
    endforeach()
    add_library(${name} STATIC ${absolute})
    foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS INTERFACE_INCLUDE_DIRECTORIES
                     INTERFACE_COMPILE_DEFINITIONS)
        get_target_property(values ${ARG_FROM} ${property})
        if(values)
            set_property(TARGET ${name} PROPERTY ${property} ${values})
        endif()
    endforeach()
    get_target_property(libraries ${ARG_FROM} LINK_LIBRARIES)
    if(libraries)
        target_link_libraries(${name} PUBLIC ${libraries})
    endif()
    target_compile_options(${name} PRIVATE ${KV_FUZZ_LIBRARY_FLAGS})
endfunction()
