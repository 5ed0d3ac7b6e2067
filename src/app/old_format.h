#pragma once

// The call into the older-format decryption library: its file, its load, its
// export and the five texts handed to it, apart from the windows.
//
// The export takes five zero-terminated UTF-8 texts (the encrypted file, the
// password, a first and a second work file, the log file) and returns 0 on
// success; what it writes besides its log is its own affair.

#include "engine/password_bytes.h"
#include "platform/prompter.h"

#include <QString>

#include <functional>

namespace app {

// The library's file name in the program folder and its export.
inline constexpr char kOldFormatLibrary[] = "pralix.dll";
inline constexpr char kOldFormatExport[] = "export_compatibility_decryption";

enum class OldFormatOutcome {
    NoTempFiles,     // a temporary name could not be made
    LibraryMissing,  // no library file
    NotLoadable,     // the file is not a library that loads
    ExportMissing,   // the library has no such export
    Called,          // the export ran; code holds its result
};

struct OldFormatResult {
    OldFormatOutcome outcome = OldFormatOutcome::NoTempFiles;
    int code = -1;
    QString log_file;  // set once the export has been called
};

struct OldFormatHooks {
    // A new temporary file name (each call leaves an empty file of that
    // name); raises when it cannot be made.
    std::function<QString()> temp_name;
    // Run just before and just after the export (the progress window).
    std::function<void()> before_call;
    std::function<void()> after_call;
};

// Decrypts file with password through the library at library_path (that
// very file is loaded). The library is unloaded before this returns.
OldFormatResult call_old_format_library(const QString &library_path, const QString &file,
                                        const engine::PasswordBytes &password, const OldFormatHooks &hooks);

// The box that tells why the export was not called, and its kind; the text
// is empty for Called.
QString old_format_refusal(OldFormatOutcome outcome);
platform::BoxKind old_format_refusal_kind(OldFormatOutcome outcome);

}  // namespace app
