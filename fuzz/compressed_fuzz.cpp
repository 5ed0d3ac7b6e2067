// The compressed file reader: size field and zlib stream, inflated to an
// output stream as decompression writes a file.

#include "fuzz_common.h"

#include "archive/compressed_file.h"
#include "engine/container/container_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    container::MemoryReader in(data, size, 0, std::int64_t(size));
    fuzz::CountingSink out(std::uint64_t(1) << 24);
    std::string error;
    std::int64_t unpacked = -1;
    try {
        const int rc = archive::inflate_compressed(in, out, &error, &unpacked);
        if (rc == archive::DF_OK && std::uint64_t(unpacked) != out.written())
            __builtin_trap();
    } catch (const std::exception &) {
    }
    return 0;
}
