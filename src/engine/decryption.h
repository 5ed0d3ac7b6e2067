#pragma once

#include "engine/outcome.h"

#include <QByteArray>
#include <QString>

namespace engine {

// What decrypting a container ended with. outcome is Done, or Failed with the
// boxes the caller shows (the header reader's, and the warning of a
// decryption that raised); written holds the output file once it is in
// place, an output that fails its integrity record included.
struct Decryption {
    Outcome outcome;
    // The password does not match the container: Failed, without a box.
    bool wrong_password = false;
    // On a failure, the step that failed: -100 header unreadable, a damaged
    // stored-name length or an unexpected failure, -2 input not read (its
    // text in the status memo), -3 not deciphered, -4 output not written
    // (also a stored name that cannot be a file name, or a named output that
    // would be the container itself), -15 integrity record mismatch (the
    // output is kept, the container untouched); 0 otherwise.
    int step = 0;
    // On success: the output's extension, lower case with its dot.
    QString extension;

    bool ok() const { return outcome.ok(); }
    // The worker's result text: "hash" for a password that does not match,
    // "err" for every other failure, else the extension.
    QString result_text() const
    {
        if (wrong_password)
            return QStringLiteral("hash");
        return ok() ? extension : QStringLiteral("err");
    }
};

// A decryption into memory: on success plain holds exactly the plaintext
// file and stored_name the file-name part of the stored name.
struct MemoryDecryption : Decryption {
    QByteArray plain;
    QString stored_name;
};

}  // namespace engine
