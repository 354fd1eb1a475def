# Upload benchmark: ParseAndSaveFile on a large multipart body against
# writing the same file content with write(2), at 10 MB and 100 MB.
# `ninja bench_upload` runs it.
add_executable(kv_bench_upload ${CMAKE_CURRENT_LIST_DIR}/upload_bench.cpp)
target_link_libraries(kv_bench_upload PRIVATE kvhelper_core kv_testsupport)
add_custom_target(bench_upload
    COMMAND kv_bench_upload
    DEPENDS kv_bench_upload
    USES_TERMINAL
    COMMENT "Upload benchmark: ParseAndSaveFile against write(2)")
