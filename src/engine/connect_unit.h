#pragma once

// Builder of self-extracting files: the extractor stub "kesta" copied whole,
// a header, the listed files one after the other, and a trailer by which the
// stub finds the header (layout in sfx_layout.h).

#include <QString>
#include <QStringList>

#include <functional>

// Shows a one-line "Working..." text; hides it again.
using SfxShowWorking = std::function<void(const QString &text)>;
using SfxHideWorking = std::function<void()>;

// Result codes of build_sfx_file besides the byte count.
inline constexpr qint64 SFX_ERR_OUTPUT = -1;      // output not created or written, a file unreadable
inline constexpr qint64 SFX_ERR_STUB = -5;        // stub missing or unreadable
inline constexpr qint64 SFX_ERR_PASSWORDS = -8;   // containers with different passwords
inline constexpr qint64 SFX_ERR_CONTAINER = -10;  // a container's header unreadable

// Writes the self-extracting file output_path from the stub and files, in
// their order. has_encrypted 1 makes every listed ".mvn" file's header be
// read and their signatures compared before anything is packed. signature is
// the 40-digit signature of the file's password (is_protected 1) or of the
// built-in password (is_protected 0).
//
// The output is written under a temporary name beside output_path and
// renamed over it only when complete, with the executable bits set; on any
// failure nothing of it stays and an existing file of that name is kept.
// An output_path that is one of the listed files is refused (-1).
//
// Returns the output's size in bytes, or SFX_ERR_OUTPUT, SFX_ERR_STUB,
// SFX_ERR_PASSWORDS, SFX_ERR_CONTAINER. Main thread only.
qint64 build_sfx_file(const QStringList &files, const QString &stub_path,
                      const QString &output_path, qint64 magic, qint32 has_encrypted,
                      qint32 is_protected, const QString &signature,
                      const SfxShowWorking &show_working = {},
                      const SfxHideWorking &hide_working = {});

// The setting "sfx_default_password" (string value in the main key): the
// built-in password of self-extracting files built without protection. One
// ASCII digit; a missing or unusable value gives the default digit.
QString sfx_default_password();
