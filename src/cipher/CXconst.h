#pragma once
// Numbers shared by the cipher library and its callers.

#include <cstddef>
#include <cstdint>

// Number of the key hash handed to the workers; SHA-1 is the only one.
enum hash_code : int {
    hash_code_sha1 = 0,
};

// Chunk size of the stream operations.
inline constexpr std::size_t cx_stream_chunk = 8192;

// Exception texts.
inline constexpr const char *cx_msg_hash_not_initialized = "Hash not initialized";
inline constexpr const char *cx_msg_invalid_key_size = "Invalid key size";
inline constexpr const char *cx_msg_digest_alloc = "Unable to allocate sufficient memory for hash digest";
inline constexpr const char *cx_msg_cipher_not_initialized = "Cipher not initialized";
