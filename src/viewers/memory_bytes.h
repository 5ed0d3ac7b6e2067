#pragma once

// Decrypted files that a viewer shows from memory.

#include "cipher/secure_zero.h"

#include <QByteArray>

#include <cstddef>

namespace viewers {

// Overwrites the bytes with zeros where they lie, so that every QByteArray
// sharing them sees zeros, then lets bytes go.
inline void wipe_bytes(QByteArray &bytes)
{
    // Writing through data() would detach a shared array and wipe a fresh
    // copy; the bytes are wiped where they are. An array without storage of
    // its own (raw data) is not ours to write.
    if (!bytes.isEmpty() && bytes.data_ptr().isMutable())
        cipher::secure_zero(const_cast<char *>(bytes.constData()), std::size_t(bytes.size()));
    bytes = QByteArray();
}

}  // namespace viewers
