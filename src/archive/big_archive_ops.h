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
// targets and renamed into place when complete. Boxes go through the
// prompter; progress through archive_progress(). Main thread only.

#include "archive/archive_index.h"

#include <QString>
#include "engine/password_bytes.h"
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TCX_stream;

namespace archive {

// The setting "archive_password_word" (string value in the main key): the
// built-in word whose signature an archive made without password carries.
// Five lower-case ASCII letters; a missing or unusable value gives "qorlm".
QString archive_password_word();
inline constexpr char default_archive_password_word[] = "qorlm";

// What the archive routines show while they run (the progress window).
class ArchiveProgress {
public:
    virtual ~ArchiveProgress() = default;
    virtual void begin(const QString &heading, int count) { (void)heading, (void)count; }
    // A line of the file list; step advances the bar.
    virtual void line(const QString &text, bool step) { (void)text, (void)step; }
    virtual void set_visible(bool on) { (void)on; }
    virtual void end() {}
};
// The progress in use: the progress window once a window layer set it.
ArchiveProgress &archive_progress();
void set_archive_progress(ArchiveProgress *progress);

// ---- Names ----------------------------------------------------------------

// A stored name with "\" read as "/" (names made on Windows).
QString normalized_entry_name(const QString &name);
// The file-name part of a stored name (after its last "/" or "\").
QString entry_file_name(const QString &name);
// The folder part of a stored name, without a drive ("c:"), beginning and
// ending with "/": "c:\docs\sub\a.txt" gives "/docs/sub/", "/home/a/b.txt"
// gives "/home/a/". A name of three characters or fewer gives "/".
QString relative_dir_of(const QString &Name);
// Whether some text of Selected, read as a decimal number, equals Index. A
// text that is not a number shows the error box and counts as -1.
bool is_selected_index(int Index, const QStringList &Selected);

// Where an entry is extracted: dest_dir (a folder) joined with the entry's
// relative folder when restore_paths, and its file name. false with *why set
// when the file name is empty, "." or "..", or the folder lies outside
// dest_dir once cleaned and its existing part resolved (symbolic links
// included).
bool entry_target(const QString &stored_name, const QString &dest_dir, bool restore_paths,
                  QString *folder, QString *target, QString *why);

// ---- Header ----------------------------------------------------------------

// The header before compression.
std::vector<unsigned char> build_archive_header(const std::vector<std::string> &names,
                                                const std::vector<std::int32_t> &packed_sizes);
// parse_archive_header and the in-memory reader are in archive_index.h.
// Reads a decompressed header file.
bool read_archive_header(QStringList &Names, QStringList &Sizes, const QString &HeaderFile,
                         QString &ErrorText);

// Copies the whole file FileName to the end of Stream and returns its size,
// or -1 when it cannot be read (Stream's own failures raise).
std::int64_t append_file_to_stream(TCX_stream &Stream, const QString &FileName);

// ---- Writer and reader -----------------------------------------------------

// How many bytes of compressed members the writer holds in memory, to write
// them once behind the header; the rest goes through a temporary file beside
// the archive. Tests may lower it.
inline constexpr std::size_t default_archive_memory_budget = std::size_t(64) << 20;
std::size_t archive_memory_budget();
void set_archive_memory_budget(std::size_t bytes);

// false after a failure, reported once: either the writer showed its box
// (ErrorText stays empty) or ErrorText says what went wrong for the caller
// to show.
bool create_archive(const QStringList &Files, const QString &ArchiveName, const engine::PasswordBytes &Password,
                    QString &ErrorText);

// The results of read_archive besides a count (RA_*) are in archive_index.h.

// Lists (Extract false) or extracts the Selected entries into DestDir. With
// CheckPassword, Password's signature must equal the archive's check field
// (the caller asks it for protected archives). The password is a gate of
// this program only: the members are plain zlib streams. Entries are
// decompressed ahead on worker threads; each one's overwrite question is
// asked just before it takes its name, in order. An archive cut short is
// listed whole; extraction writes the entries before the cut and stops at
// the first one it cuts, naming it. Entries that would land outside
// DestDir, or on the archive itself, are passed over and reported in one
// box.
int read_archive(QStringList &Names, QStringList &Sizes, const QString &ArchiveName, QString &ErrorText,
                 bool Extract, const QStringList &Selected, bool RestorePaths, const QString &DestDir,
                 bool CheckPassword, const engine::PasswordBytes &Password, bool &IsProtected);

}  // namespace archive
