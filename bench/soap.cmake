# SOAP submission benchmark: KVEmailAdd's Execute with one 10 MB attachment
# through the SOAP toolkit stand-in, against libcurl posting the same DIME
# bytes to the same service double. `ninja bench_soap` runs it.
if(TARGET soap_service_double)
    add_executable(kv_bench_soap ${CMAKE_CURRENT_LIST_DIR}/soap_execute_bench.cpp)
    target_link_libraries(kv_bench_soap PRIVATE kvemailadd_core kv_testsupport PkgConfig::CURL
                                                ${CMAKE_DL_LIBS})
    target_compile_definitions(kv_bench_soap PRIVATE
        KV_SOAP_TOOLKIT_MODULE="$<TARGET_FILE:SoapToolkit>"
        KV_SOAP_DOUBLE="$<TARGET_FILE:soap_service_double>")
    add_dependencies(kv_bench_soap SoapToolkit soap_service_double)
    add_custom_target(bench_soap
        COMMAND kv_bench_soap
        DEPENDS kv_bench_soap
        USES_TERMINAL
        COMMENT "SOAP benchmark: Execute with a 10 MB file against curl posting the same bytes")
endif()
