# Encrypting and decrypting a large file with the engine's workers beside
# "openssl enc" of the same cipher on the same file.
add_executable(file_bench ${CMAKE_CURRENT_LIST_DIR}/file_bench.cpp)
target_link_libraries(file_bench PRIVATE engine)
