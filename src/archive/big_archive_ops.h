#pragma once

// The ".cmp" archive: a 5-byte magic ("ms211" with a password, "ms111"
// without), the 40-digit signature of the password (or of the built-in archive
// word), the 32-bit size of the compressed header, the header as a compressed
// file (entry count, then per entry the stored name's length, the name and
// the size of its compressed file), then each entry's compressed file.
//
// The writer compresses the members on several threads and writes them in
// order; the reader lists an archive or extracts chosen entries into a folder,
// never outside it. Outputs are written under temporary names beside their
// targets and renamed into place when complete. Both end with an outcome
// (engine/outcome.h) and show nothing themselves: their progress goes to the
// ArchiveProgress and the extraction's questions to the ArchiveQuestions
// their caller hands in. Run on the caller's thread.

#include "archive/archive_index.h"
#include "archive/archive_job.h"
#include "engine/password_bytes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class OutputFileOps;
}

namespace archive {

// The setting "archive_password_word" (string value in the main key): the
// built-in word whose signature an archive made without password carries.
// Five lower-case ASCII letters; a missing or unusable value gives "qorlm".
QString archive_password_word();
inline constexpr char default_archive_password_word[] = "qorlm";

// ---- Names ----------------------------------------------------------------

// A stored name with "\" read as "/" (names made on Windows).
QString normalized_entry_name(const QString &name);
// The file-name part of a stored name (after its last "/" or "\").
QString entry_file_name(const QString &name);
// The folder part of a stored name, without a drive ("c:"), beginning and
// ending with "/": "c:\docs\sub\a.txt" gives "/docs/sub/", "/home/a/b.txt"
// gives "/home/a/". A name of three characters or fewer gives "/".
QString relative_dir_of(const QString &Name);
// Where an entry is extracted: dest_dir (a folder) joined with the entry's
// relative folder when restore_paths, and its file name. A failure says why
// when the file name is empty, "." or "..", or the folder lies outside
// dest_dir once cleaned and its existing part resolved (symbolic links
// included).
struct EntryTarget {
    QString folder;  // ends with "/"
    QString target;  // folder + the file name
};
platform::Result<EntryTarget> entry_target(const QString &stored_name, const QString &dest_dir,
                                           bool restore_paths);

// ---- Header ----------------------------------------------------------------

// The header before compression.
std::vector<unsigned char> build_archive_header(const std::vector<std::string> &names,
                                                const std::vector<std::int32_t> &packed_sizes);
// parse_archive_header and the in-memory reader are in archive_index.h.

// ---- Writer and reader -----------------------------------------------------

// How many bytes of compressed pieces may wait in memory for their turn
// while the writer's threads run ahead of the one written next (the pieces
// being made come on top): the default of CreateRequest::memory_budget.
inline constexpr std::size_t default_archive_memory_budget = std::size_t(64) << 20;

// What create_archive is asked to do.
struct CreateRequest {
    QStringList files;               // the sources, stored under these names
    QString archive;                 // the archive's path
    engine::PasswordBytes password;  // empty: no password
    ArchiveProgress *progress = nullptr;
    unsigned threads = 0;  // as compressor_threads reads it
    std::size_t memory_budget = default_archive_memory_budget;
    platform::OutputFileOps *outputs = nullptr;  // the archive's (none: the real ones)
};

// Writes the archive. Done with the archive in written; Failed with the
// boxes that say why (an existing archive is then kept); Cancelled, with a
// warning, when there are no files.
engine::Outcome create_archive(const CreateRequest &request);

// What read_archive is asked to do: list the archive, or extract the
// selected entries (by number) into dest_dir.
struct ReadRequest {
    QString archive;
    bool extract = false;
    QList<int> selected;
    bool restore_paths = false;
    QString dest_dir;
    // With check_password, password's signature must equal the archive's
    // check field (the caller asks it for protected archives). The password
    // is a gate of this program only: the members are plain zlib streams.
    bool check_password = false;
    engine::PasswordBytes password;
    ArchiveProgress *progress = nullptr;
    ArchiveQuestions *questions = nullptr;  // none: NoQuestions
    unsigned threads = 0;                   // as compressor_threads reads it
    platform::OutputFileOps *outputs = nullptr;  // the extracted files' (none: the real ones)
    // Once set (from any thread), the extraction ends after the entry in
    // hand (not owned; none: it runs to its end).
    const std::atomic<bool> *stop = nullptr;
};

// What read_archive found and did.
struct ArchiveContents {
    // Done: listed, or extracted (written names the files extracted).
    // Failed: not opened, not an archive (no box), damaged header, a folder
    // not made, or stopped after an entry failed. Cancelled: nothing
    // selected, or the password refused (a box says so), or stopped by the
    // request's stop (written names the entries extracted before).
    engine::Outcome outcome;
    QStringList names;          // the stored names, in order
    QList<std::int64_t> sizes;  // the size of each entry's compressed file
    bool is_protected = false;  // known once the magic was read
};

// Lists or extracts (see ReadRequest). Entries are decompressed ahead on
// worker threads; each one's overwrite question is asked just before it
// takes its name, in order. An archive cut short is listed whole;
// extraction writes the entries before the cut and stops at the first one
// it cuts, naming it in an error box (the outcome stays Done). Entries that
// would land outside dest_dir, or on the archive itself, are passed over
// and reported in one warning.
ArchiveContents read_archive(const ReadRequest &request);

}  // namespace archive
