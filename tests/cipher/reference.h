#pragma once
// What independent libraries (nettle, OpenSSL, libgcrypt) give for the
// program's way of encrypting a stream: key = SHA-1 of the password bytes,
// IV = E(zero block), CBC, a short tail as E(last ciphertext block) xor tail,
// RC4 with its indices restarted every 8192 bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

using bytes = std::vector<std::uint8_t>;

bytes sha1(const std::uint8_t *data, std::size_t size);          // OpenSSL
std::string base64(const std::uint8_t *data, std::size_t size);  // OpenSSL

// The program's stream encryption of Data for cipher code 1 to 6, composed
// from nettle.
bytes program_encrypt(int cipher_code, std::string_view password, const bytes &data);

} // namespace reference
