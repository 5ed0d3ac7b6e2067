// The compressed file reader: size field and zlib stream, inflated to an
// output stream as decompression writes a file.

#include "fuzz_common.h"

#include "archive/compressed_file.h"
#include "engine/container/container_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    container::MemoryReader in(data, size, 0, std::int64_t(size));
    fuzz::CountingSink out(std::uint64_t(1) << 24);
    try {
        const archive::Inflation inflation = archive::inflate_compressed(in, out);
        if (inflation.code == archive::DF_OK && std::uint64_t(inflation.unpacked_size) != out.written())
            __builtin_trap();
    } catch (const std::exception &) {
    }
    return 0;
}
