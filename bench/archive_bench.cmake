# Creating and extracting a ".cmp" archive of a 256 MiB mixed folder through
# the functions the windows call, beside tar through pigz at the same level
# and thread count.
add_executable(archive_bench ${CMAKE_CURRENT_LIST_DIR}/archive_bench.cpp)
target_link_libraries(archive_bench PRIVATE archive ZLIB::ZLIB)
