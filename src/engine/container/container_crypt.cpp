/*
 * Produces SHA-1 texts, writes and reads the length-prefixed name that precedes plain contents,
 * and runs payloads through a cipher. The copying and hashing loops count down from a size given
 * by the caller and treat a read of 0 bytes as an early end, raised as ReadError. encrypt_payload
 * and decrypt_payload share run_payload, which owns the cipher object and clears its key. After
 * decryption, read_name_prefix takes back the name that write_plain_container put in front.
 */
#include "engine/container/container_crypt.h"

#include "cipher/CXcipher_table.h"
#include "cipher/CXcrypt.h"
#include "cipher/CXsha1.h"
#include "engine/container/container_format.h"
#include "engine/container/container_io.h"

#include <vector>

namespace container {

std::string digest_hex(const unsigned char *digest, std::size_t size)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // The high half of the byte comes first: 0xA7 gives "A7". Upper case matters because
        // signature_matches compares the text exactly.
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

std::string sha1_hex(std::string_view bytes)
{
    TCX_sha1 hash;
    hash.Init();
    hash.UpdateFromString(bytes);
    sha1_digest digest{};
    hash.FinishDigest(digest.data());
    // The hashed bytes can be a password, so the hash state is cleared once the digest has been
    // taken out.
    hash.ClearHashState();
    return digest_hex(digest.data(), digest.size());
}

std::string sha1_hex_of_stream(TCX_stream &stream, std::uint64_t size)
{
    // Large reads: the hash sees the same bytes as with any chunking.
    TCX_sha1 hash;
    hash.Init();
    std::vector<char> buffer(io_buffer_size);
    std::uint64_t left = size;
    while (left > 0) {
        // The minimum is taken in 64 bits before the cast, so a large size is not truncated where
        // size_t is narrower.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        const std::size_t n = stream.Read(buffer.data(), want);
        // A read shorter than asked is fine and the loop goes on; only 0 bytes means the stream
        // ended too soon.
        if (n == 0)
            throw ReadError("read: unexpected end of file");
        hash.UpdateBuffer(buffer.data(), n);
        left -= n;
    }
    sha1_digest digest{};
    hash.FinishDigest(digest.data());
    hash.ClearHashState();
    return digest_hex(digest.data(), digest.size());
}

platform::Status sha1_hex_of_path(const std::string &path, std::string &hex)
{
    File file = File::open_read(path);
    if (!file.is_open())
        return platform::Status::failure(file.why());
    // The size measured here fixes how much is hashed: bytes appended later are left out, and a
    // file that shrinks gives a failure.
    std::int64_t size = 0;
    if (platform::Status sized = file.size(size); !sized)
        return sized;
    try {
        FdReader reader(file.fd(), 0, size);
        hex = sha1_hex_of_stream(reader, static_cast<std::uint64_t>(size));
    } catch (const ECX_stream &e) {
        // Stream exceptions become a Status here. hex is assigned only after a complete digest, so
        // it keeps its old value on failure.
        return platform::Status::failure(e.what());
    }
    return {};
}

bool signature_matches(std::string_view password, std::string_view stored_signature)
{
    return sha1_hex(password) == stored_signature;
}

bool cipher_code_known(int cipher_code)
{
    return cipher::cipher_row(cipher_code) != nullptr;
}

std::uint64_t write_plain_container(std::string_view stored_name, TCX_stream &source,
                                    std::uint64_t size, TCX_stream &out)
{
    unsigned char length[4];
    put_le32(length, static_cast<std::int32_t>(stored_name.size()));
    out.Write(length, sizeof length);
    out.Write(stored_name.data(), stored_name.size());
    std::vector<char> buffer(io_buffer_size);
    std::uint64_t left = size;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        const std::size_t n = source.Read(buffer.data(), want);
        if (n == 0)
            throw ReadError("read: unexpected end of file");
        out.Write(buffer.data(), n);
        left -= n;
    }
    // For the name "a.txt" and 10 bytes of source this is 4 + 5 + 10 = 19.
    return sizeof length + stored_name.size() + size;
}

bool read_name_prefix(TCX_stream &plain, std::int64_t payload_size, std::string &stored_name)
{
    if (payload_size < name_length_size)
        return false;
    unsigned char length[4];
    if (plain.Read(length, sizeof length) != sizeof length)
        return false;
    const std::int32_t n = get_le32(length);
    // The length is checked before it sizes the string, since a negative value would turn into a
    // huge size_t.
    if (!stored_name_length_ok(n, payload_size))
        return false;
    std::string name(static_cast<std::size_t>(n), '\0');
    if (n > 0 && plain.Read(name.data(), name.size()) != name.size())
        return false;
    // stored_name changes only on success; plain then stands at the first byte of the contents.
    stored_name = std::move(name);
    return true;
}

namespace {

std::uint64_t run_payload(bool encrypt, int cipher_code, std::string_view password,
                          TCX_stream &in, TCX_stream &out, std::uint64_t size)
{
    std::unique_ptr<TCX_cipher> cipher = create_cipher(cipher_code);
    if (!cipher)
        throw ECX_cipher("Cipher code not recognized");
    std::uint64_t done = 0;
    try {
        cipher->InitFromPassword(password, TCX_sha1::ClassRef());
        done = encrypt ? cipher->EncryptStream(in, out, size) : cipher->DecryptStream(in, out, size);
    } catch (...) {
        // Key set-up or a stream may throw after key material exists, so it is cleared before the
        // exception goes on.
        cipher->ClearKeyMaterial();
        throw;
    }
    // Cleared before the count is tested, so the ReadError below leaves no key behind either.
    cipher->ClearKeyMaterial();
    if (done != size)
        throw ReadError("read: unexpected end of file");
    return done;
}

}  // namespace

std::uint64_t encrypt_payload(int cipher_code, std::string_view password, TCX_stream &in,
                              TCX_stream &out, std::uint64_t size)
{
    return run_payload(true, cipher_code, password, in, out, size);
}

std::uint64_t decrypt_payload(int cipher_code, std::string_view password, TCX_stream &in,
                              TCX_stream &out, std::uint64_t size)
{
    return run_payload(false, cipher_code, password, in, out, size);
}

}  // namespace container
