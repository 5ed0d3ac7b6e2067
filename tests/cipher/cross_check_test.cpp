// The program's stream encryption against the same rules composed from an
// independent library, for every cipher code, several lengths and passwords.

#include <gtest/gtest.h>

#include "cipher/CXsha1.h"
#include "cipher_test_support.h"
#include "reference.h"

using namespace cipher_test;

namespace {

struct StreamCase {
    int code;
    int path;
};

class StreamCrossCheck : public ::testing::TestWithParam<StreamCase> {};

// The lengths sit on both sides of the 8-byte and 16-byte block sizes and of the 8192-byte chunk.
// 0 covers the empty stream, and 20000 takes three chunks: 8192 + 8192 + 3616.
const std::size_t lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 8191, 8192, 8193, 20000};
// The empty password still yields a key, because the digest of no bytes is hashed in. The last one
// holds bytes above 0x7F, so keying has to take the raw bytes as they are.
const std::string passwords[] = {"", "abc", "p\xC3\xA4ssw\xC3\xB6rd \xE2\x82\xAC\xF0\x9F\x94\x91"};

bytes run_stream(const StreamCase &on, const std::string &password, const bytes &in, bool encrypt,
                 std::uint64_t &processed)
{
    // A fresh object per call keeps the chain state of an encryption out of the decryption that
    // follows it.
    auto c = create_cipher(on.code);
    c->UseCpuFeatures(path_features(on.path));
    c->InitFromPassword(password, TCX_sha1::ClassRef());
    TCX_memorystream src, dst;
    src.Write(in.data(), in.size());
    // Write leaves the position behind the data and reading starts at the current position, so the
    // rewind is needed.
    src.SetPosition(0);
    processed = encrypt ? c->EncryptStream(src, dst, in.size()) : c->DecryptStream(src, dst, in.size());
    c->ClearKeyMaterial();
    return bytes(dst.Memory(), dst.Memory() + dst.Size());
}

TEST_P(StreamCrossCheck, EncryptStreamMatchesReferenceAndDecryptStreamInvertsIt)
{
    const int code = GetParam().code;
    for (const std::string &password : passwords) {
        for (std::size_t len : lengths) {
            SCOPED_TRACE("password \"" + password + "\", length " + std::to_string(len));
            // The seed differs by length and code, for example 16 + 7 * 3 = 37 for code 3.
            const bytes plain = pattern(len, static_cast<std::uint32_t>(len + 7 * code));
            std::uint64_t n = 0;
            const bytes ours = run_stream(GetParam(), password, plain, true, n);
            EXPECT_EQ(n, len);
            // A mismatch ends this case at once, since decrypting wrong ciphertext would say
            // nothing more.
            ASSERT_EQ(ours, reference::program_encrypt(code, password, plain));
            const bytes back = run_stream(GetParam(), password, ours, false, n);
            EXPECT_EQ(n, len);
            ASSERT_EQ(back, plain);
        }
    }
}

std::vector<StreamCase> stream_cases()
{
    std::vector<StreamCase> v;
    // Three paths times six codes give 18 cases.
    for (int path = 0; path < 3; ++path)
        for (int code = 1; code <= 6; ++code)
            v.push_back({code, path});
    return v;
}

INSTANTIATE_TEST_SUITE_P(AllCiphers, StreamCrossCheck, ::testing::ValuesIn(stream_cases()),
                         [](const ::testing::TestParamInfo<StreamCase> &info) {
                             return "code" + std::to_string(info.param.code) +
                                    "_" + cpu_paths[info.param.path].name;
                         });

} // namespace
