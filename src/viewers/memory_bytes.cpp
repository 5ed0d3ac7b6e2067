#include "viewers/memory_bytes.h"

#include "cipher/secure_zero.h"

namespace viewers {

void wipe_bytes(QByteArray &bytes)
{
    // Writing through data() would detach a shared array and wipe a fresh
    // copy; the bytes are wiped where they are. An array without storage of
    // its own (raw data) is not ours to write.
    if (!bytes.isEmpty() && bytes.data_ptr().isMutable())
        cipher::secure_zero(const_cast<char *>(bytes.constData()), std::size_t(bytes.size()));
    bytes = QByteArray();
}

}  // namespace viewers
