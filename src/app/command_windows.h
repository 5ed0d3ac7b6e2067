#pragma once

// What the decrypt roads show while they work: the busy state, the progress
// window of one file decrypted on the main thread, and the log row of an
// integrity record that did not match.

#include <QString>

class Tcrypt_frm;

namespace app {

// The busy state with cursor for the length of a scope.
class BusyState {
public:
    BusyState(Tcrypt_frm &w, int cursor);
    ~BusyState();
    BusyState(const BusyState &) = delete;
    BusyState &operator=(const BusyState &) = delete;

private:
    Tcrypt_frm &w_;
};

// The progress window, without a usable Stop button, while one container is
// decrypted on the main thread; closed when the scope ends.
class DecryptingProgress {
public:
    explicit DecryptingProgress(const QString &container);
    ~DecryptingProgress();
    DecryptingProgress(const DecryptingProgress &) = delete;
    DecryptingProgress &operator=(const DecryptingProgress &) = delete;
};

// Shows the log row saying that the file decrypted from container does not
// match its integrity record.
void log_record_mismatch(const QString &container);

// The part of path after its last "/".
QString file_name_part(const QString &path);

}  // namespace app
