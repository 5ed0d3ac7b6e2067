# The engine's file route beside "openssl enc" of the same cipher and key
# size on the same files; libcrypto checks both sides' outputs.
pkg_check_modules(FILE_BENCH_REFERENCES IMPORTED_TARGET libcrypto)
if(FILE_BENCH_REFERENCES_FOUND)
  add_executable(file_bench ${CMAKE_CURRENT_LIST_DIR}/file_bench.cpp)
  target_link_libraries(file_bench PRIVATE engine PkgConfig::FILE_BENCH_REFERENCES)
endif()
