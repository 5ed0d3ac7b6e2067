// The self-extracting file reader of the extractor "kesta": its trailer,
// header and entry table, then the header and payload of each container
// entry as the extractor reads them.

#include "fuzz_common.h"

#include "engine/container/container_crypt.h"
#include "engine/container/container_format.h"
#include "engine/container/container_io.h"
#include "engine/standalone/kesta/sfx_reader.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One reader over the whole input, as the trailer at the end leads back to the header.
    container::MemoryReader file(data, size, 0, std::int64_t(size));
    kesta::SfxContents contents;
    try {
        if (!kesta::read_sfx_contents(file, contents))
            return 0;
    } catch (const std::exception &) {
        // Damaged input may be turned down by false or by an exception; both are normal ends, and
        // only a broken promise traps.
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (const kesta::SfxEntry &entry : contents.entries) {
        // The offset is compared first, so the subtraction cannot wrap. With 100 bytes and offset
        // 90, a size of 10 passes and 11 traps.
        if (entry.offset > size || entry.size > size - entry.offset)
            __builtin_trap();  // the reader promised entries inside the file
        (void)container::output_file_name(container::stored_name_to_utf8(entry.name));
        if (container::lower_extension(entry.name) != ".mvn")
            continue;
        const std::string_view region = bytes.substr(std::size_t(entry.offset), std::size_t(entry.size));
        container::Header header;
        // The parser sees only this entry's bytes and size, so payload_offset counts from the
        // entry's start; the reader below adds entry.offset.
        if (container::parse_header(region.substr(0, container::max_header_bytes),
                                    std::int64_t(entry.size), header)
                != container::header_ok
            || !container::cipher_code_known(header.cipher_code))
            continue;
        // Caught inside the loop, so a container that fails leaves the later entries to be tried.
        try {
            container::MemoryReader in(data, size, std::int64_t(entry.offset) + header.payload_offset,
                                       header.payload_size());
            // Output beyond 16 MiB raises, which bounds the work one input can cause.
            fuzz::CountingSink out(std::uint64_t(1) << 24);
            container::decrypt_payload(header.cipher_code, fuzz::password, in, out,
                                       std::uint64_t(header.payload_size()));
        } catch (const std::exception &) {
        }
    }
    return 0;
}
