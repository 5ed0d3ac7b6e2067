# Copying files with the browser's copy beside "cp" followed by "sync" of the
# copies (ours flushes every copy to the device before it takes its name).
add_executable(copy_bench ${CMAKE_CURRENT_LIST_DIR}/copy_bench.cpp)
target_link_libraries(copy_bench PRIVATE browser)
