#pragma once

// Builder of self-extracting files: the extractor stub "kesta" copied whole,
// a header, the listed files one after the other, and a trailer by which the
// stub finds the header (layout in sfx_layout.h).

#include "engine/outcome.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class OutputFileOps;
}

// Shows a one-line "Working..." text; hides it again.
using SfxShowWorking = std::function<void(const QString &text)>;
using SfxHideWorking = std::function<void()>;

// Result codes of build_sfx_file besides the byte count.
inline constexpr qint64 SFX_ERR_OUTPUT = -1;      // output not created or written, a file unreadable
inline constexpr qint64 SFX_ERR_STUB = -5;        // stub missing or unreadable
inline constexpr qint64 SFX_ERR_PASSWORDS = -8;   // containers with different passwords
inline constexpr qint64 SFX_ERR_CONTAINER = -10;  // a container's header unreadable

// What build_sfx_file ends with.
struct SfxOutcome {
    // Done or Failed, with the boxes the caller shows, in order (the header
    // reader's and the builder's own); on success written holds the file
    // written: output_path, or the first free numbered name when output_path
    // is taken.
    engine::Outcome outcome;
    // The output's size in bytes, or SFX_ERR_OUTPUT, SFX_ERR_STUB,
    // SFX_ERR_PASSWORDS, SFX_ERR_CONTAINER.
    qint64 result = SFX_ERR_OUTPUT;

    // The file written, "" on a failure.
    QString output_path() const { return outcome.written.value(0); }
};

// Writes the self-extracting file output_path from the stub and files, in
// their order. has_encrypted 1 makes every listed ".mvn" file's header be
// read and their signatures compared before anything is packed. signature is
// the 40-digit signature of the file's password (is_protected 1) or of the
// built-in password (is_protected 0).
//
// The output is written under a temporary name beside output_path (mode
// 0600) and given its name only when complete, with the executable bits set
// wherever the creation mask lets a new file be read. An existing file of
// that name is replaced (when complete) only with replace_existing, which
// the caller sets after the user agreed to overwrite it; otherwise it is
// kept and the output takes the first free numbered name ("out (1)", ...).
// A symbolic link at output_path is replaced, never followed. On any failure
// nothing of the output stays and an existing file is kept. An output_path
// that is one of the listed files is refused (-1). The output goes through
// ops (not owned; none: the real file operations). Main thread only.
SfxOutcome build_sfx_file(const QStringList &files, const QString &stub_path,
                          const QString &output_path, qint64 magic, qint32 has_encrypted,
                          qint32 is_protected, const QString &signature,
                          const SfxShowWorking &show_working = {},
                          const SfxHideWorking &hide_working = {}, bool replace_existing = false,
                          platform::OutputFileOps *ops = nullptr);

// The built-in password of self-extracting files built without protection,
// from the setting "sfx_default_password" as the settings store read it
// (stored): one ASCII digit; anything else (empty when the value is
// missing) gives the default digit.
QString sfx_default_password(const QString &stored);
