# The demo of examples/ as a test: it runs the sample workgroup's whole life
# through dbadmin and fails unless each exported file reads back, with an
# independent CSV reader, to the rows stored.
add_test(NAME dbadmin.demo COMMAND ${PROJECT_SOURCE_DIR}/examples/demo.sh ${PROJECT_BINARY_DIR})
set_tests_properties(dbadmin.demo PROPERTIES
    ENVIRONMENT "KV_DEMO_DIR=${CMAKE_CURRENT_BINARY_DIR}/demo" TIMEOUT 120)
