# Creating and extracting a ".cmp" archive of a 256 MiB mixed folder beside
# "tar -czf" (gzip -6) and tar through pigz on the same folder.
add_executable(archive_bench ${CMAKE_CURRENT_LIST_DIR}/archive_bench.cpp)
target_link_libraries(archive_bench PRIVATE archive)
