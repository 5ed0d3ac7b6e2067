/*
 * Parses a self-extracting file from its end towards its start and then forward again. The trailer
 * yields the header's offset, the header yields the flags, signature and entry count, and a walk
 * over the entry table records where each entry's data lies without reading that data. One cursor,
 * pos, carries the walk, and it must land exactly on the trailer.
 */
#include "sfx_reader.h"

#include "cipher/CXstream.h"
#include "engine/container/sfx_layout.h"

#include <array>

namespace kesta {

platform::Status read_sfx_contents(TCX_stream &file, SfxContents &contents)
{
    // Old contents are dropped first. A later failure can leave the fields and entries read so
    // far, so callers must go by the status.
    contents = SfxContents{};
    const std::uint64_t size = file.Size();
    // This also keeps the unsigned subtractions below, down to trailer_at - header_size, from
    // wrapping.
    if (size < sfx_layout::header_size + sfx_layout::trailer_size)
        return platform::Status::failure("the file carries no self-extracting data");
    const std::uint64_t trailer_at = size - sfx_layout::trailer_size;

    std::array<unsigned char, sfx_layout::trailer_size> trailer{};
    file.SetPosition(trailer_at);
    file.ReadBuffer(trailer.data(), trailer.size());
    const std::int64_t stub_size = sfx_layout::get_le64(trailer.data());
    if (sfx_layout::get_le64(trailer.data() + 8) != sfx_layout::magic)
        return platform::Status::failure("the file carries no self-extracting data");
    if (stub_size < 0
        || std::uint64_t(stub_size) > trailer_at - sfx_layout::header_size)
        return platform::Status::failure("the file is damaged (header offset)");

    std::array<unsigned char, sfx_layout::header_size> header{};
    file.SetPosition(std::uint64_t(stub_size));
    file.ReadBuffer(header.data(), header.size());
    contents.is_protected = sfx_layout::get_le32(header.data() + sfx_layout::offset_protected);
    contents.has_encrypted = sfx_layout::get_le32(header.data() + sfx_layout::offset_has_encrypted);
    contents.signature.assign(reinterpret_cast<const char *>(header.data()) + sfx_layout::offset_signature,
                              sfx_layout::signature_size);
    const std::int32_t count = sfx_layout::get_le32(header.data() + sfx_layout::offset_count);

    // From here on pos never passes trailer_at, so trailer_at - pos cannot wrap. With 30 bytes
    // left, 30 / 12 admits at most 2 entries, which also bounds the reserve below.
    std::uint64_t pos = std::uint64_t(stub_size) + sfx_layout::header_size;
    // Each entry takes at least 12 bytes: a count that cannot fit is damage.
    if (count < 0 || std::uint64_t(count) > (trailer_at - pos) / 12)
        return platform::Status::failure("the file is damaged (entry count)");
    contents.entries.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::array<unsigned char, 8> field{};
        if (trailer_at - pos < 4)
            return platform::Status::failure("the file is damaged (entry " + std::to_string(i + 1) + ")");
        // Skips the previous entry's data; the name and the data size are then read straight on
        // from here.
        file.SetPosition(pos);
        file.ReadBuffer(field.data(), 4);
        pos += 4;
        const std::int32_t name_length = sfx_layout::get_le32(field.data());
        // The 8 bytes added are the data size that follows the name: with 20 bytes left, a name
        // may take 12.
        if (name_length < 0 || std::uint32_t(name_length) > max_name_length
            || std::uint64_t(name_length) + 8 > trailer_at - pos)
            return platform::Status::failure("the file is damaged (entry " + std::to_string(i + 1) + ")");
        SfxEntry entry;
        entry.name.resize(std::size_t(name_length));
        if (name_length > 0)
            file.ReadBuffer(entry.name.data(), entry.name.size());
        pos += std::uint64_t(name_length);
        file.ReadBuffer(field.data(), 8);
        pos += 8;
        const std::int64_t data_size = sfx_layout::get_le64(field.data());
        if (data_size < 0 || std::uint64_t(data_size) > trailer_at - pos)
            return platform::Status::failure("the file is damaged (entry " + std::to_string(i + 1) + ")");
        entry.offset = pos;
        entry.size = std::uint64_t(data_size);
        pos += entry.size;
        contents.entries.push_back(std::move(entry));
    }
    if (pos != trailer_at)
        return platform::Status::failure("the file is damaged (entries do not end at the trailer)");
    return {};
}

}  // namespace kesta
