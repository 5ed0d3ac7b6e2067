#pragma once

// The shared routines every part of the program uses: files, attributes,
// temporary and random names, file kinds, number texts, drive, folder and
// system information, window text commands, resources, programs and bitmaps.
//
// Paths keep their spelling on disk; "/" is the separator and folder paths
// end with "/". Only the routines that say so raise (utilities::SystemError).

#include "platform/plain/status.h"
#include "platform/window_messages.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>

class QLabel;
class QWidget;

namespace platform {
class OutputFileOps;
}

namespace utilities {

// A failure a routine reports by raising; message() is the system's text for
// it (or a plain description).
class SystemError : public std::runtime_error {
public:
    explicit SystemError(const QString &message);
    QString message() const { return message_; }

private:
    QString message_;
};

// Only the ASCII letters A to Z change; no locale rules.
QString ascii_lower(const QString &text);
QString ascii_upper(const QString &text);

// The extension of the name part of path: its last "." and what follows, or
// an empty text when the name has no dot.
QString extract_file_ext(const QString &path);

// True when name matches a file mask: "*" any run of characters, "?" any one
// character, letters compared without case; "*.*" and "*" match every name.
bool mask_matches(const QString &mask, const QString &name);

// The mount point of the volume that holds path (of its nearest existing
// folder), ending with "/"; empty when path is not absolute.
QString volume_root(const QString &path);

// The size that fit_image_in_box gives the picture's control: the picture
// scaled by the smaller of the two box-to-picture ratios (never negative).
QSize fit_size(int picture_width, int picture_height, int box_width, int box_height);

// The resource path of the program's own resource name of type type:
// ":/" + type + "/" + name.
QString resource_path(const QString &name, const QString &type);

}  // namespace utilities

// ---- Files, attributes, temporary and random names ----------------------

// Size in bytes of the file at path (its target when it is a symbolic link);
// 0 for a folder and for anything that does not exist.
qint64 get_file_size(const QString &path);

// The last component of path (text after its last "/"); "enter_name" when
// that is empty or ":". A path without "/" is returned whole.
QString name_from_path(const QString &path);

// path as the file system spells it: each component as its directory entry
// is spelled (an exact match first, else one that differs only in case).
// Folders keep a trailing "/". Empty when path is not absolute, when a
// component is missing, or when a file is met before the last component.
QString get_true_case_path(const QString &path);

// The four attribute bits (read-only: the owner's write bit is missing;
// hidden: the name begins with "."; system and archive: always false).
// Returns 1, or 0 with every bit false when the attributes cannot be read.
int get_file_attributes(const QString &path, bool &read_only, bool &hidden, bool &system,
                        bool &archive);
int is_read_only(const QString &path, bool &read_only);

// Clears read-only, hidden, system and archive; false when the attributes
// cannot be read or written (a missing file included).
bool clear_file_attributes(const QString &path);

// Clears only the read-only bit; false when it stays (a missing file
// included).
bool clear_read_only(const QString &path);

// The user's data folder for the program ($XDG_DATA_HOME/morvane, made when
// missing), without a trailing "/". Raises utilities::SystemError when it
// cannot be had.
QString get_windows_dir();

// The program's temporary folder: the system's temporary folder (TMPDIR,
// also when it does not exist yet; "/tmp" without an absolute TMPDIR) +
// "/dovitemp-" + the user id + "/".
QString program_temp_dir_path();
// Creates that folder (mode 0700) when missing and proves it writable. A
// folder that is a symbolic link, not a folder, or belongs to another user is
// refused; an existing one of ours is narrowed to 0700. A failure carries the
// reason when it cannot be used.
platform::Status make_program_temp_dir();

// A new, empty file in folder (the program's temporary folder, ending with
// "/"), created exclusively with mode 0600, named "~@~" + four hex digits +
// ".tmp"; returns its full path. Raises utilities::SystemError (the system's
// message) when it cannot be made; never returns an empty name. Safe from any
// thread.
QString get_temp_file_name(const QString &folder);

// A pseudo-random integer r with lo < r < hi, every such value equally
// likely. Raises std::invalid_argument when no value lies between the bounds.
// Safe from any thread.
int random_between(int lo, int hi);
// 9 to 24 upper-case letters "B" to "Y". Safe from any thread.
QString random_name();

// ---- File kinds and number texts ---------------------------------------

// ext is an extension with its dot (any case); an empty ext gives false.
bool is_web_file(const QString &ext);
bool is_text_file(const QString &ext);
bool is_sound_file(const QString &ext);
bool is_multimedia_file(const QString &ext);
bool is_image_file(const QString &ext);
bool is_picture_file(const QString &ext);

// Decimal text with "," between groups of three digits: 1234567 -> "1,234,567".
QString int_to_str_thousands(qint64 value);
// The number of the decimal digits of text (everything else skipped), negative
// when text starts with "-"; 0 without digits or above 2147483647.
qint64 str_to_int64_digits(const QString &text);

// ---- Drive, folder and system information ------------------------------

// type_text names the kind of the volume that holds path; true for volumes
// that can be written (removable, hard disk, network, RAM disk). A path that
// is not absolute gives false and "Path is incorrect. \rPath: [" + path + "]".
bool get_drive_type(const QString &path, QString &type_text);

// The text of the information box of the volume that holds path (the
// caller shows it).
QString drive_information(const QString &path);

// Memory figures in bytes (load in percent), the processor's and the system's
// names. A name the system does not give leaves the caller's text.
void get_system_information(qint64 &total_phys, qint64 &avail_phys, qint64 &memory_load,
                            qint64 &total_page_file, qint64 &avail_page_file,
                            qint64 &total_virtual, qint64 &avail_virtual,
                            QString &processor_text, QString &platform_text);
void get_memory_status(qint64 &total_phys, qint64 &avail_phys, qint64 &memory_load);

// Adds to list the full paths of the regular files of mask_path's folder that
// match its mask (folder + mask, e.g. "/home/me/*.*"), descending into
// matching subfolders when recurse. Symbolic links are never followed or
// listed; hidden files (a leading ".") only with include_hidden; files whose
// lower-cased extension is excluded_ext are left out. Fails without a text
// when the folder does not exist, and with the text the caller shows
// ("Aborted the current operation.") when the walk is cut short; list then
// holds what was found until then.
platform::Status list_files_of_dir(const QString &mask_path, bool recurse, QStringList &list,
                                   bool include_hidden, const QString &excluded_ext);

// Adds to the counters (never resets them) the regular files, their total
// size, the image files, the encrypted files (".mvn", ".mvo") and the folders
// below mask_path. Symbolic links and names that begin with a dot (files and
// folders with all they hold) are neither followed nor counted. false
// when the folder does not exist.
bool get_dir_statistics(const QString &mask_path, bool recurse, std::int32_t &file_count,
                        qint64 &total_bytes, std::int32_t &image_count,
                        std::int32_t &encrypted_count, std::int32_t &folder_count);

// The style's frame height, caption height and scroll-bar width.
void get_window_metrics(int &frame_height, int &caption_height, int &scroll_bar_width);

// ---- Window text commands, resources, programs and bitmaps -------------

// Sends text (as UTF-8) in the WM_COPYDATA envelope to target with sender as
// its wParam. The receiver's handler has run when it returns; nothing else
// waiting in the queue runs meanwhile. Main thread only.
void send_progress_command(platform::WindowHandle target, platform::WindowHandle sender,
                           const QString &text);

// Writes the bytes of the program's resource res_name of type res_type to
// file_name (replaced only once the new file is whole), through outputs
// (none: the real file operations). Raises utilities::SystemError when the
// resource is missing or the file cannot be written.
void save_resource_to_file(const QString &res_name, const QString &res_type,
                           const QString &file_name, platform::OutputFileOps *outputs = nullptr);
// The same into a new temporary file in folder, whose path it returns.
QString save_resource_to_temp_file(const QString &res_name, const QString &res_type, const QString &folder,
                                   platform::OutputFileOps *outputs = nullptr);

// Starts program with arguments as a new process, never through a shell,
// without waiting for it. true when it was started.
bool run_program(const QString &program, const QStringList &arguments = QStringList());

// Places control in the middle of container (negative offsets become 0).
void center_control(QWidget *control, const QWidget *container);
void center_control_twin(QWidget *control, const QWidget *container);

// 100 / a * b; 0 when a is 0.
double percent_of(int a, int b);

// Sizes image to fit_size(...), sets its stretching and repaints it.
void fit_image_in_box(int picture_width, int picture_height, int box_width, int box_height,
                      QLabel *image, bool stretch);

// source turned a quarter turn clockwise, as a 24-bit image.
QImage rotate_bitmap_90(const QImage &source);

// Every factor-th pixel of every factor-th row of source, as a 24-bit image.
// source itself when it is narrower or lower than factor (the result would
// have a side of 0). Raises std::invalid_argument when factor < 1.
QImage shrink_bitmap(const QImage &source, int factor);

// The larger of a and b with its fraction cut off towards zero.
qint64 trunc_of_max(double a, double b);

// The warning for a selected file that is not there: "The file: \r" + path
// + "\r\rwas not found in the directory specified.", or, when path holds
// characters that could not be read in the system's encoding (the file's
// name on disk cannot be spelled back), a warning that says so.
QString missing_file_text(const QString &path);
