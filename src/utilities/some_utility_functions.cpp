/*
 * Gathers helpers for names, paths, attributes, temporary files, file kinds and number texts, and
 * for unpacking resources and starting programs. Failures show in different ways: functions that
 * must deliver a folder or file throw SystemError, make_program_temp_dir returns a status, and
 * simple queries answer with an empty, zero or false value. get_temp_file_name creates the file it
 * names, and save_resource_to_temp_file then has save_resource_to_file replace it. The random
 * engine, one per thread, is the only state kept between calls.
 */
#include "utilities/some_utility_functions.h"

#include "utilities/path_parts.h"

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/prompter.h"
#include "platform/status_text.h"
#include "utilities/myConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace utilities {

// The text is kept twice, as UTF-8 for what() and as a QString that needs no decoding.
SystemError::SystemError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

// Changes A to Z only, whatever the locale, so accented letters stay and the length never changes.
QString ascii_lower(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

QString ascii_upper(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

QString extract_file_ext(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder, so "/a.b/c" has no extension. Unlike
    // lower_extension, the result keeps its case.
    if (dot < 0 || dot < slash)
        return QString();
    return path.mid(dot);
}

namespace {

// Case-insensitive wildcard match of name[ni..] against mask[mi..], with
// backtracking over the last "*" only (enough for "*" and "?").
bool wildcard_match(const QString &mask, const QString &name)
{
    // star is the index of the last "*" met and resume the place in name where its run ends. With
    // "*ab" and "aab", the first a matches, b fails on the second a, resume moves to 1, and "ab"
    // then matches to the end.
    qsizetype m = 0, n = 0, star = -1, resume = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, so that an asterisk in the name cannot use up the
        // wildcard as an ordinary character.
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            star = m++;
            resume = n;
        } else if (m < mask.size()
                   && (mask[m] == QLatin1Char('?')
                       || QString::compare(QString(mask[m]), QString(name[n]),
                                           Qt::CaseInsensitive) == 0)) {
            ++m;
            ++n;
        } else if (star >= 0) {
            // The last "*" takes in one more character and the rest of the mask is tried again
            // from there.
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Asterisks left at the end match nothing, so "a*" accepts "a".
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

}  // namespace

bool mask_matches(const QString &mask, const QString &name)
{
    // "*.*" means every name here. The matcher would insist on a dot and refuse "Makefile".
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    return wildcard_match(mask, name);
}

QString resource_path(const QString &name, const QString &type)
{
    return QStringLiteral(":/") + type + QLatin1Char('/') + name;
}

}  // namespace utilities

using utilities::SystemError;

// ---- Files, attributes, temporary and random names ----------------------

qint64 get_file_size(const QString &path)
{
    const QFileInfo info(path);
    // A missing file and a folder both give 0, the same as an empty file, so the result does not
    // tell whether the file exists.
    if (!info.exists() || info.isDir())
        return 0;
    return info.size();
}

QString name_from_path(const QString &path)
{
    const QString name = utilities::file_name_part(path);
    if (name.isEmpty() || name == QLatin1String(":"))
        return QStringLiteral("enter_name");
    return name;
}

namespace {

// The entry of folder (ending with "/") spelled component, or one that
// differs from it only in case (the first in name order); empty when none.
QString find_entry(const QString &folder, const QString &component)
{
    // The exact spelling wins over one that differs in case. exists() follows links and is false
    // for a dangling one, hence the separate link test.
    if (QFileInfo::exists(folder + component) || QFileInfo(folder + component).isSymLink())
        return component;
    if (component == QLatin1String(".") || component == QLatin1String(".."))
        return QString();
    // Hidden and System are needed to list dot files and special entries such as dangling links.
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
    for (const QString &name : names)
        if (QString::compare(name, component, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

}  // namespace

// Walks the path from the root and replaces each component by its spelling on disk: "/HOME/A.TXT"
// may become "/home/a.txt". A folder comes back with a final slash, a file without one, and a
// relative path or a component not found gives "".
QString get_true_case_path(const QString &path)
{
    try {
        if (!path.startsWith(QLatin1Char('/')))
            return QString();
        QString truth = QStringLiteral("/");
        qsizetype start = 1;
        while (start < path.size()) {
            qsizetype end = path.indexOf(QLatin1Char('/'), start);
            // A slash at the very end does not start another component, so "/home/" finishes at
            // "home".
            const bool last = end < 0 || end == path.size() - 1;
            if (end < 0)
                end = path.size();
            const QString component = path.mid(start, end - start);
            // Two slashes in a row make an empty component, which is refused.
            if (component.isEmpty())
                return QString();
            const QString found = find_entry(truth, component);
            if (found.isEmpty())
                return QString();
            const QFileInfo info(truth + found);
            if (info.isDir()) {
                truth += found + QLatin1Char('/');
                if (last)
                    return truth;
                start = end + 1;
            } else {
                if (end < path.size())  // a file with more components after it
                    return QString();
                return truth + found;
            }
        }
        // Reached only for "/" itself, as the loop otherwise returns at the last component.
        return truth;
    } catch (...) {
        return QString();
    }
}

int get_file_attributes(const QString &path, bool &read_only, bool &hidden, bool &system,
                        bool &archive)
{
    const quint32 word = platform::get_file_attributes(path);
    if (word == platform::INVALID_FILE_ATTRIBUTES) {
        // The flags are set on failure too, so a caller that ignores the 0 does not read
        // uninitialised values.
        read_only = hidden = system = archive = false;
        return 0;
    }
    read_only = word & platform::FILE_ATTRIBUTE_READONLY;
    hidden = word & platform::FILE_ATTRIBUTE_HIDDEN;
    system = word & platform::FILE_ATTRIBUTE_SYSTEM;
    archive = word & platform::FILE_ATTRIBUTE_ARCHIVE;
    return 1;
}

int is_read_only(const QString &path, bool &read_only)
{
    bool hidden, system, archive;
    return get_file_attributes(path, read_only, hidden, system, archive);
}

bool clear_file_attributes(const QString &path)
{
    const quint32 word = platform::get_file_attributes(path);
    if (word == platform::INVALID_FILE_ATTRIBUTES)
        return false;
    // The mask clears bits 0, 1, 2 and 5 and whatever lies above bit 15, so a word of 0x21 becomes
    // 0.
    return platform::set_file_attributes(path, word & 0xFFD8u);
}

bool clear_read_only(const QString &path)
{
    const quint32 word = platform::get_file_attributes(path);
    return word != platform::INVALID_FILE_ATTRIBUTES &&
           platform::set_file_attributes(path, word & ~platform::FILE_ATTRIBUTE_READONLY);
}

// The folder is created if needed, and its path has no final slash, unlike that of
// program_temp_dir_path.
QString get_windows_dir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        throw SystemError(platform::system_error_text(ENOENT));
    const QString dir = base + QStringLiteral("/morvane");
    if (!QDir().mkpath(dir))
        throw SystemError(QStringLiteral("Cannot create the folder ") + dir);
    return dir;
}

QString program_temp_dir_path()
{
    // Qt gives "" for a TMPDIR naming a folder that does not exist yet; that
    // folder is still the one asked for (it is made with its parents). A
    // relative TMPDIR names nothing certain: the system's folder serves.
    QString base = QDir::tempPath();
    if (base.isEmpty()) {
        base = QDir::cleanPath(qEnvironmentVariable("TMPDIR"));
        if (!QDir::isAbsolutePath(base))
            base = QStringLiteral("/tmp");
    }
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The user's number keeps users of a shared temporary folder apart. make_program_temp_dir
    // relies on the final slash when it chops one character.
    return base + QStringLiteral("dovitemp-") + QString::number(::getuid()) + QLatin1Char('/');
}

platform::Status make_program_temp_dir()
{
    const QString path = program_temp_dir_path();
    const QString parent = QFileInfo(path.chopped(1)).path();
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        return platform::failure(QStringLiteral("Cannot create ") + parent);

    // The final slash must go: with it the system would follow a link before O_NOFOLLOW could
    // refuse it.
    const QByteArray native = QFile::encodeName(path.chopped(1));
    // An existing entry is no error yet; the checks below decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return platform::failure(platform::system_error_text(errno));

    // Open without following a symbolic link and check what is there.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // errno is copied at once because later calls, close among them, may change it.
        const int e = errno;
        if (e == ELOOP || e == ENOTDIR)
            return platform::failure(path + QStringLiteral(" is not a folder of its own (a link or a file)."));
        return platform::failure(platform::system_error_text(e));
    }
    struct stat st {};
    // Asking the open descriptor, not the name, makes the checks and the mode change apply to the
    // same folder even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return platform::failure(platform::system_error_text(e));
    }
    if (st.st_uid != ::getuid()) {
        ::close(fd);
        return platform::failure(path + QStringLiteral(" belongs to another user."));
    }
    // A folder from an earlier run may have other permissions, and the umask may have removed some
    // from a new one. The mask 07777 includes the set-id and sticky bits, so 01700 is corrected as
    // well.
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        const int e = errno;
        ::close(fd);
        return platform::failure(platform::system_error_text(e));
    }
    ::close(fd);

    // Prove the folder writable with a file of our own kind.
    const platform::Result<QString> probe = platform::create_unique_temp_file(path, QStringLiteral("~@~!"));
    if (!probe)
        return probe.status;
    QFile::remove(probe.value);
    return {};
}

// The file already exists when its name is returned, so the name stays reserved and the caller has
// to remove the file.
QString get_temp_file_name(const QString &folder)
{
    if (folder.isEmpty())
        throw SystemError(platform::system_error_text(ENOENT));
    const platform::Result<QString> name = platform::create_unique_temp_file(folder, QStringLiteral("~@~!"));
    if (!name)
        throw SystemError(platform::reason(name));
    return name.value;
}

namespace {

std::mt19937_64 &random_engine()
{
    // One engine per thread: no locking, and no two threads share a state.
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

}  // namespace

// Both bounds are excluded: 8 and 25 give 9 to 24. The distance is taken in 64 bits because hi -
// lo can overflow an int.
int random_between(int lo, int hi)
{
    if (qint64(hi) - qint64(lo) < 2)
        throw std::invalid_argument("random_between: no integer lies between the bounds");
    std::uniform_int_distribution<int> pick(lo + 1, hi - 1);
    return pick(random_engine());
}

QString random_name()
{
    const int length = random_between(8, 25);
    QString name(length, Qt::Uninitialized);
    for (QChar &c : name)
        c = QChar(random_between(65, 90));
    return name;
}

// ---- File kinds and number texts ---------------------------------------

namespace {

template <size_t N>
bool in_list(const std::array<std::string_view, N> &list, const QString &ext)
{
    if (ext.isEmpty())
        return false;
    const QByteArray lower = utilities::ascii_lower(ext).toUtf8();
    // Views the bytes of lower, which must therefore live until the loop is done. The entries are
    // lower-case with a dot, so ".TXT" matches while "txt" does not.
    const std::string_view wanted(lower.constData(), size_t(lower.size()));
    for (std::string_view entry : list)
        if (entry == wanted)
            return true;
    return false;
}

}  // namespace

bool is_web_file(const QString &ext) { return in_list(web_extensions, ext); }
bool is_text_file(const QString &ext) { return in_list(text_extensions, ext); }
bool is_sound_file(const QString &ext) { return in_list(sound_extensions, ext); }
bool is_multimedia_file(const QString &ext) { return in_list(multimedia_extensions, ext); }
bool is_image_file(const QString &ext) { return in_list(image_extensions, ext); }
bool is_picture_file(const QString &ext) { return in_list(picture_extensions, ext); }

QString int_to_str_thousands(qint64 value)
{
    // The magnitude as unsigned, so that the most negative value has one too.
    const bool negative = value < 0;
    // Unsigned subtraction wraps by definition, so the lowest value gives 9223372036854775808,
    // which qint64 cannot hold.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    QString text;
    text.reserve(digits.size() + digits.size() / 3 + 1);
    int copied = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        text.prepend(digits[i]);
        // Digits are counted from the right, and i > 0 prevents a leading comma: 123456 becomes
        // "123,456".
        if (++copied % 3 == 0 && i > 0)
            text.prepend(QLatin1Char(','));
    }
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

// Skips everything that is not a digit, so "-1,234 KB" gives -1234. A minus counts only as the
// first character.
qint64 str_to_int64_digits(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const bool negative = text[0] == QLatin1Char('-');
    qint64 value = 0;
    bool any = false;
    for (qsizetype i = negative ? 1 : 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        any = true;
        value = value * 10 + (c.unicode() - '0');
        // Tested after every digit, so value cannot overflow its 64 bits however long the text is.
        // 2147483647 is accepted; a larger magnitude gives 0.
        if (value > INT_MAX)
            return 0;
    }
    if (!any)
        return 0;
    return negative ? -value : value;
}

// ---- Resources and programs ---------------------------------------------

void save_resource_to_file(const QString &res_name, const QString &res_type,
                           const QString &file_name, platform::OutputFileOps *outputs)
{
    // The resource is read completely before the target is touched, so a missing one leaves an
    // existing file as it was.
    QFile resource(utilities::resource_path(res_name, res_type));
    if (!resource.open(QIODevice::ReadOnly))
        throw SystemError(QStringLiteral("The resource ") + res_type + QLatin1Char('/') + res_name
                          + QStringLiteral(" was not found."));
    const QByteArray bytes = resource.readAll();

    // Written into an unnamed file beside the target that replaces it once
    // whole.
    if (!QFileInfo(file_name).absoluteDir().exists())
        throw SystemError(platform::system_error_text(ENOENT));
    if (const auto written =
            platform::write_file_atomically(file_name, bytes, platform::file_mode_or(file_name, 0644), outputs);
        !written)
        throw SystemError(platform::reason(written));
}

QString save_resource_to_temp_file(const QString &res_name, const QString &res_type, const QString &folder,
                                   platform::OutputFileOps *outputs)
{
    const QString name = get_temp_file_name(folder);
    try {
        save_resource_to_file(res_name, res_type, name, outputs);
    } catch (...) {
        // The empty file from get_temp_file_name would otherwise stay behind, as the caller never
        // learns its name.
        QFile::remove(name);
        throw;
    }
    return name;
}

bool run_program(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    return platform::start_program(program, arguments);
}

// ---- Window text commands -----------------------------------------------

void send_progress_command(platform::WindowHandle target, platform::WindowHandle sender,
                           const QString &text)
{
    platform::send_copydata(target, sender, text.toUtf8());
}

QString missing_file_text(const QString &path)
{
    // The replacement character marks bytes that could not be decoded, so the path no longer
    // spells the name on disk and "not found" would mislead the user.
    if (path.contains(QChar::ReplacementCharacter))
        return QStringLiteral("The file: \r") + path
               + QStringLiteral("\r\rhas a name that cannot be read in the system's encoding (UTF-8).\r"
                                "Rename it and try again.");
    return QStringLiteral("The file: \r") + path + QStringLiteral("\r\rwas not found in the directory specified.");
}
