#pragma once

// A decrypted temporary copy that a viewer was given: wiped once, when the
// viewer lets it go or is destroyed, whichever comes first.

#include "engine/status_output.h"

#include <QString>

#include <utility>

namespace platform {
class Prompter;
}

namespace settings {
class ProgramSettings;
}

namespace viewers {

// The name a viewer shows for path: its file name, and for a decrypted
// temporary copy ("~@~!" + tag + "_" + name) the name after the tag.
QString shown_name(const QString &path, bool temporary_copy);

class OwnedCopy {
public:
    // The copy is wiped with the passes settings hold at the time; a wipe
    // that fails says so through prompter.
    OwnedCopy(const settings::ProgramSettings &settings, platform::Prompter &prompter)
        : settings_(settings), prompter_(prompter)
    {
    }
    OwnedCopy(const OwnedCopy &) = delete;
    OwnedCopy &operator=(const OwnedCopy &) = delete;
    ~OwnedCopy() { release(); }

    // Takes path when owned (a copy to wipe); a copy held before is wiped.
    void take(const QString &path, bool owned);
    bool owned() const { return !path_.isEmpty(); }
    // Wipes the copy now (nothing when none is held).
    void release();
    // Where the wipe writes its lines (the main window's status memo).
    void set_memo(engine::StatusSink memo) { memo_ = std::move(memo); }

private:
    const settings::ProgramSettings &settings_;
    platform::Prompter &prompter_;
    QString path_;
    engine::StatusSink memo_;
};

}  // namespace viewers
