// The container reader: the header, then the payload deciphered in memory,
// its stored name and the file's bytes, as decryption to memory reads them.

#include "fuzz_common.h"

#include "engine/container/container_crypt.h"
#include "engine/container/container_format.h"
#include "engine/container/container_pass.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

class Sink : public container::PlainSink {
public:
    bool begin(const std::string &stored_name, std::int64_t file_size) override
    {
        const auto name = container::output_file_name(container::stored_name_to_utf8(stored_name));
        if (!name)
            return false;
        extension = container::lower_extension(*name);
        expected = file_size;
        return true;
    }
    void write(const char *data, std::size_t size) override { out.Write(data, size); }

    fuzz::CountingSink out{std::uint64_t(1) << 24};
    std::string extension;
    std::int64_t expected = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    container::Header header;
    const std::string_view prefix = bytes.substr(0, container::max_header_bytes);
    if (container::parse_header(prefix, std::int64_t(size), header) != container::header_ok)
        return 0;
    (void)container::signature_matches(fuzz::password, header.signature);
    if (!container::cipher_code_known(header.cipher_code))
        return 0;
    if (header.payload_offset < 0 || std::uint64_t(header.payload_offset) > size)
        __builtin_trap();  // the header reader promised a payload inside the file
    Sink sink;
    try {
        const container::DecryptPass pass = container::decrypt_pass(
            header.cipher_code, fuzz::password, bytes.substr(std::size_t(header.payload_offset)),
            header.payload_size(), sink, header.has_record);
        if (pass.end == container::DecryptEnd::done && sink.out.written() != std::uint64_t(sink.expected))
            __builtin_trap();  // a whole pass hands on every byte of the file
        (void)(pass.record == header.record);
    } catch (const std::exception &) {
    }
    return 0;
}
