# Throughput of the cipher library beside OpenSSL, nettle and libgcrypt.
pkg_check_modules(CIPHER_BENCH_REFERENCES IMPORTED_TARGET nettle libcrypto libgcrypt)
if(CIPHER_BENCH_REFERENCES_FOUND)
  add_executable(cipher_bench ${CMAKE_CURRENT_LIST_DIR}/cipher_bench.cpp)
  target_link_libraries(cipher_bench PRIVATE cipher PkgConfig::CIPHER_BENCH_REFERENCES)
endif()
