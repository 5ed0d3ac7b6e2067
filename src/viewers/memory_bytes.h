#pragma once

// Decrypted files that a viewer shows from memory.

#include <QByteArray>

namespace viewers {

// Overwrites the bytes with zeros where they lie, so that every QByteArray
// sharing them sees zeros, then lets bytes go.
void wipe_bytes(QByteArray &bytes);

}  // namespace viewers
