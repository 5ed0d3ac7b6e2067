#include "archive/big_archive_ops.h"

#include "archive/compressed_file.h"
#include "archive/compressor.h"
#include "engine/container/container_io.h"
#include "engine/container/little_endian.h"
#include "engine/enc_decr.h"
#include "engine/engine_paths.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "platform/window_messages.h"
#include "utilities/path_parts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

ArchiveProgress g_null_progress;
ArchiveProgress *g_progress = nullptr;
std::atomic<std::size_t> g_memory_budget{default_archive_memory_budget};

std::string native(const QString &path) { return QFile::encodeName(path).toStdString(); }

void put_le32(std::vector<unsigned char> &out, std::uint32_t v)
{
    unsigned char field[4];
    container::put_le32(field, static_cast<std::int32_t>(v));
    out.insert(out.end(), field, field + 4);
}


bool is_drive_letter_prefix(const QString &name)
{
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter() && name.at(0).unicode() < 128;
}

// Copies count bytes from in (at *in_offset) to the current end of out's fd.
bool copy_range(int in_fd, std::int64_t in_offset, int out_fd, std::int64_t count, std::string *error)
{
    loff_t off = in_offset;
    while (count > 0) {
        const ssize_t n = ::copy_file_range(in_fd, &off, out_fd, nullptr, static_cast<std::size_t>(count), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
                break;  // the plain copy below
            *error = n < 0 ? std::strerror(errno) : "the members area ended early";
            return false;
        }
        count -= n;
    }
    std::vector<char> buffer(std::size_t(1) << 20);
    while (count > 0) {
        const ssize_t n = ::pread(in_fd, buffer.data(), std::min<std::int64_t>(count, buffer.size()), off);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? std::strerror(errno) : "the members area ended early";
            return false;
        }
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(n)) {
            const ssize_t w = ::write(out_fd, buffer.data() + done, n - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                *error = std::strerror(errno);
                return false;
            }
            done += w;
        }
        off += n;
        count -= n;
    }
    return true;
}

}  // namespace

QString archive_password_word()
{
    const QString fallback = QString::fromLatin1(default_archive_password_word);
    platform::Registry reg(platform::RegistryRoot::LocalMachine);
    if (!reg.open_key(QStringLiteral("software\\Morvane"), false))
        return fallback;
    QString value;
    try {
        value = reg.read_string(QStringLiteral("archive_password_word"));
    } catch (const platform::RegistryError &) {
        return fallback;
    }
    reg.close_key();
    if (value.size() != 5)
        return fallback;
    for (const QChar c : value)
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return fallback;
    return value;
}

std::size_t archive_memory_budget() { return g_memory_budget.load(); }
void set_archive_memory_budget(std::size_t bytes) { g_memory_budget.store(bytes); }

ArchiveProgress &archive_progress() { return g_progress ? *g_progress : g_null_progress; }
void set_archive_progress(ArchiveProgress *progress) { g_progress = progress; }

// ---- Names ----------------------------------------------------------------

QString normalized_entry_name(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

QString entry_file_name(const QString &name)
{
    const QString n = normalized_entry_name(name);
    QString file = utilities::file_name_part(n);
    if (is_drive_letter_prefix(file))
        file = file.mid(2);
    return file;
}

QString relative_dir_of(const QString &Name)
{
    if (Name.size() <= 3)
        return QStringLiteral("/");
    QString n = normalized_entry_name(Name);
    if (is_drive_letter_prefix(n))
        n = n.mid(2);
    QString folder = utilities::folder_part(n);
    if (!folder.startsWith(QLatin1Char('/')))
        folder.prepend(QLatin1Char('/'));
    return folder;
}

bool is_selected_index(int Index, const QStringList &Selected)
{
    for (const QString &text : Selected) {
        bool ok = false;
        int value = text.trimmed().toInt(&ok);
        if (!ok) {
            platform::prompter().error(QStringLiteral("Could not convert the string in the list of files."));
            value = -1;
        }
        if (value == Index)
            return true;
    }
    return false;
}

namespace {

// The canonical form of path: its deepest existing ancestor resolved, the
// rest appended as it is.
QString resolved_path(const QString &path)
{
    QString existing = path;
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QString();
        rest.prepend(existing.mid(slash));
        existing = existing.left(slash);
        if (existing.isEmpty())
            existing = QStringLiteral("/");
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    return QDir::cleanPath(canonical + rest);
}

bool is_inside(const QString &path, const QString &folder)
{
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

}  // namespace

bool entry_target(const QString &stored_name, const QString &dest_dir, bool restore_paths, QString *folder,
                  QString *target, QString *why)
{
    const QString file = entry_file_name(stored_name);
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String("..")
        || file.contains(QChar(0))) {
        *why = QStringLiteral("not a file name");
        return false;
    }
    const QString dest = QDir::cleanPath(dest_dir);
    QString wanted = dest;
    if (restore_paths)
        wanted = QDir::cleanPath(dest + QLatin1Char('/') + relative_dir_of(stored_name));
    if (!is_inside(wanted, dest) || wanted.contains(QChar(0))) {
        *why = QStringLiteral("outside the chosen folder");
        return false;
    }
    const QString real_dest = resolved_path(dest);
    const QString real_wanted = resolved_path(wanted + QLatin1Char('/') + file);
    if (real_dest.isEmpty() || real_wanted.isEmpty() || real_wanted == real_dest
        || !is_inside(real_wanted, real_dest)) {
        *why = QStringLiteral("outside the chosen folder");
        return false;
    }
    *folder = wanted.endsWith(QLatin1Char('/')) ? wanted : wanted + QLatin1Char('/');
    *target = *folder + file;
    return true;
}

// ---- Header ----------------------------------------------------------------

std::vector<unsigned char> build_archive_header(const std::vector<std::string> &names,
                                                const std::vector<std::int32_t> &packed_sizes)
{
    std::vector<unsigned char> out;
    put_le32(out, static_cast<std::uint32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        put_le32(out, static_cast<std::uint32_t>(names[i].size()));
        out.insert(out.end(), names[i].begin(), names[i].end());
        put_le32(out, static_cast<std::uint32_t>(packed_sizes[i]));
    }
    return out;
}

bool read_archive_header(QStringList &Names, QStringList &Sizes, const QString &HeaderFile, QString &ErrorText)
{
    QFile file(HeaderFile);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrorText = QStringLiteral("Error. Could create strm file: ") + HeaderFile;
        return false;
    }
    const QByteArray data = file.readAll();
    file.close();
    const std::vector<unsigned char> bytes(data.begin(), data.end());
    QString why;
    if (!parse_archive_header(bytes, Names, Sizes, -1, &why)) {
        ErrorText = QStringLiteral("Error. Could not free strm file: ") + HeaderFile;
        return false;
    }
    return true;
}

std::int64_t append_file_to_stream(TCX_stream &Stream, const QString &FileName)
{
    std::string error;
    container::File in = container::File::open_read(native(FileName), &error);
    if (!in.is_open())
        return -1;
    const std::int64_t size = in.size(&error);
    if (size < 0)
        return -1;
    container::FdReader reader(in.fd(), 0, size);
    std::vector<char> buffer(std::size_t(1) << 20);
    std::int64_t copied = 0;
    try {
        for (;;) {
            const std::size_t n = reader.Read(buffer.data(), buffer.size());
            if (n == 0)
                break;
            Stream.Write(buffer.data(), n);
            copied += static_cast<std::int64_t>(n);
        }
    } catch (const container::ReadError &) {
        return -1;
    }
    return copied;
}

// ---- Writer ----------------------------------------------------------------

namespace {

struct Job {
    std::size_t file;
    std::int64_t chunk;
};

struct SourceFile {
    QString path;
    std::string native_path;
    std::int64_t size = 0;
    int open_code = CF_OK;  // CF_SOURCE when it could not be read, CF_TOO_LARGE
};

// The members of an archive on their way out. The header in front of them
// holds their sizes, so they cannot go to their place in the archive before
// the last one is compressed: the first members_in_memory bytes are held in
// memory and written once, straight into the archive's output behind the
// header; only what lies past that goes to a temporary file beside the
// archive first and is copied in from there.
class MembersArea : public TCX_stream {
public:
    explicit MembersArea(std::string archive_path) : archive_path_(std::move(archive_path)) {}

    std::size_t Read(void *, std::size_t) override { throw container::ReadError("the members area is written only"); }
    void Write(const void *Buffer, std::size_t Count) override
    {
        const auto *in = static_cast<const unsigned char *>(Buffer);
        while (Count > 0 && held_ < members_in_memory) {
            if (held_ % block_size == 0)
                blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(block_size));
            const std::size_t n = std::min({Count, block_size - held_ % block_size, members_in_memory - held_});
            std::memcpy(blocks_.back().get() + held_ % block_size, in, n);
            held_ += n;
            in += n;
            Count -= n;
        }
        if (Count == 0)
            return;
        if (!spill_) {
            std::string error;
            spill_ = std::make_unique<container::AtomicOutput>();
            if (!spill_->open(archive_path_, &error))
                throw container::WriteError(error);
        }
        spill_->stream().Write(in, Count);
        spilled_ += static_cast<std::int64_t>(Count);
    }
    std::uint64_t Seek(std::int64_t, TCX_seekorigin) override { return static_cast<std::uint64_t>(size()); }
    std::uint64_t Size() override { return static_cast<std::uint64_t>(size()); }
    void SetSize(std::uint64_t) override { throw container::WriteError("the members area only grows"); }

    std::int64_t size() const { return static_cast<std::int64_t>(held_) + spilled_; }

    // Writes the members to the end of out (whose stream is flushed).
    bool write_to(container::AtomicOutput &out, std::string *error)
    {
        try {
            for (std::size_t at = 0; at < held_; at += block_size)
                out.stream().Write(blocks_[at / block_size].get(), std::min(block_size, held_ - at));
            out.stream().flush();
            if (spill_)
                spill_->stream().flush();
        } catch (const container::WriteError &e) {
            *error = e.what();
            return false;
        }
        return !spill_ || copy_range(spill_->fd(), 0, out.fd(), spilled_, error);
    }
    // Frees the memory and removes the temporary file.
    void discard()
    {
        blocks_.clear();
        held_ = 0;
        if (spill_)
            spill_->discard();
    }

private:
    static constexpr std::size_t block_size = std::size_t(4) << 20;
    const std::size_t members_in_memory = archive_memory_budget();

    std::string archive_path_;
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    std::size_t held_ = 0;
    std::unique_ptr<container::AtomicOutput> spill_;
    std::int64_t spilled_ = 0;
};

// The box of an archive that could not be written, with the system's reason.
QString creation_failed_text(const QString &archive, const std::string &reason)
{
    return QStringLiteral("Application was not able create the archive file:\r") + archive
           + QStringLiteral("\r\rArchive operation failed.\rCheck that the destination directory can be written to.\r")
           + QString::fromStdString(reason);
}

}  // namespace

bool create_archive(const QStringList &Files, const QString &ArchiveName, const engine::PasswordBytes &Password,
                    QString &ErrorText)
{
    platform::Prompter &ask = platform::prompter();
    if (Files.isEmpty()) {
        ask.warning(QStringLiteral("No files were selected to be archived."));
        return true;
    }
    const bool has_password = !Password.empty();
    const QByteArray magic(has_password ? magic_protected : magic_open, 5);
    const QByteArray check = (has_password ? ::sha1_hex_of_password(Password)
                                           : ::sha1_hex_of_string(archive_password_word()))
                                 .toLatin1();

    // The sources, and the refusal of an archive that is one of them.
    const std::string archive_path = native(ArchiveName);
    std::vector<SourceFile> sources;
    sources.reserve(Files.size());
    for (const QString &path : Files) {
        SourceFile s;
        s.path = path;
        s.native_path = native(path);
        struct stat st {};
        if (::stat(s.native_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            s.open_code = CF_SOURCE;
        else if (st.st_size > largest_source)
            s.open_code = CF_TOO_LARGE;
        else
            s.size = st.st_size;
        struct stat at {};
        if (s.open_code == CF_OK && ::stat(archive_path.c_str(), &at) == 0 && at.st_dev == st.st_dev
            && at.st_ino == st.st_ino) {
            ErrorText = QStringLiteral(
                "The file name of the resulting compressed file can not exist in the files to be compressed.\r"
                "Please change the name of the file OR the destination directory.\r\rArchive operation aborted.");
            return false;
        }
        sources.push_back(std::move(s));
    }

    // The archive's output, written at the end in one place: the prefix, the
    // header and the members behind it.
    std::string text;
    container::AtomicOutput out;
    if (!out.open(archive_path, &text)) {
        ask.error(creation_failed_text(ArchiveName, text));
        return false;
    }
    MembersArea members(archive_path);

    ArchiveProgress &progress = archive_progress();
    progress.begin(QStringLiteral("Compressing [%1] files.").arg(Files.size()), int(Files.size()));

    std::vector<Job> jobs;
    for (std::size_t f = 0; f < sources.size(); ++f) {
        const std::int64_t chunks = sources[f].open_code == CF_OK ? chunk_count(sources[f].size) : 1;
        for (std::int64_t c = 0; c < chunks; ++c)
            jobs.push_back({f, c});
    }

    std::vector<std::string> names;
    std::vector<std::int32_t> packed;
    std::unique_ptr<CompressedFileJoiner> joiner;
    bool failed = false;
    auto fail_member = [&](const SourceFile &s, int code) {
        report_compress_failure(code, s.path, ArchiveName);
        progress.end();
        ask.error(QStringLiteral("Error. Could not compress the file :\r") + s.path);
        failed = true;
        return false;
    };
    try {
        run_ordered<DeflatedChunk>(
            jobs.size(),
            [&](std::size_t j) {
                const Job job = jobs[j];
                const SourceFile &s = sources[job.file];
                if (s.open_code != CF_OK)
                    return DeflatedChunk{};
                const int fd = ::open(s.native_path.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) {
                    DeflatedChunk c;
                    c.error = std::strerror(errno);
                    return c;
                }
                DeflatedChunk c = deflate_chunk(fd, s.size, job.chunk);
                ::close(fd);
                return c;
            },
            [&](std::size_t j, DeflatedChunk &chunk) {
                const Job job = jobs[j];
                const SourceFile &s = sources[job.file];
                if (job.chunk == 0) {
                    progress.line(QStringLiteral("(%1) %2").arg(job.file + 1).arg(QFileInfo(s.path).fileName()),
                                  true);
                    send_compress_started(s.path);
                    if (s.open_code != CF_OK)
                        return fail_member(s, s.open_code);
                    joiner = std::make_unique<CompressedFileJoiner>(members, s.size);
                }
                if (!chunk.error.empty())
                    return fail_member(s, CF_SOURCE);
                joiner->add(job.chunk, chunk);
                if (job.chunk == chunk_count(s.size) - 1) {
                    const std::int64_t size = joiner->written();
                    if (size > INT32_MAX)
                        return fail_member(s, CF_TOO_LARGE);
                    names.push_back(s.path.toUtf8().toStdString());
                    packed.push_back(static_cast<std::int32_t>(size));
                    send_compress_done(s.path);
                }
                return true;
            },
            [] { platform::process_messages(); });
    } catch (const container::WriteError &e) {
        release_spare_chunk_buffers();
        progress.end();
        send_compress_failed();
        ErrorText = QStringLiteral("Error. Could free strm file: ") + ArchiveName + QStringLiteral("\r")
                    + QString::fromStdString(e.what());
        return false;
    }
    release_spare_chunk_buffers();
    if (failed)
        return false;

    const std::int64_t members_size = members.size();

    const std::vector<unsigned char> header = build_archive_header(names, packed);
    const std::vector<unsigned char> packed_header = compress_bytes(header.data(), header.size());
    if (packed_header.size() > std::size_t(INT32_MAX)) {
        ask.error(QStringLiteral("Error. Could not compress the header file."));
        progress.end();
        return false;
    }

    progress.line(QStringLiteral("Creating the final output file."), false);
    std::vector<unsigned char> prefix(magic.begin(), magic.end());
    prefix.insert(prefix.end(), check.begin(), check.end());
    put_le32(prefix, static_cast<std::uint32_t>(packed_header.size()));
    bool ok = true;
    try {
        out.stream().Write(prefix.data(), prefix.size());
        out.stream().Write(packed_header.data(), packed_header.size());
        out.stream().flush();
    } catch (const container::WriteError &e) {
        text = e.what();
        ok = false;
    }
    ok = ok && members.write_to(out, &text);
    const std::int64_t expected =
        std::int64_t(prefix.size()) + std::int64_t(packed_header.size()) + members_size;
    ok = ok && out.commit(expected, &text);
    progress.line(QStringLiteral("Cleaning up."), false);
    members.discard();
    progress.end();
    if (!ok) {
        out.discard();
        ask.error(creation_failed_text(ArchiveName, text));
        return false;
    }
    return true;
}

// ---- Reader ----------------------------------------------------------------

namespace {

// A selected entry on its way out.
struct Planned {
    QString name;
    QString folder;
    QString target;
    std::int64_t offset = 0;
    std::int64_t packed = 0;
    bool cut = false;  // the archive ends inside this entry
};

// Codes of an entry that never reached its decompression.
constexpr int EX_FOLDER = -100;  // its folder could not be made
constexpr int EX_CUT = -101;     // the archive ends inside it

struct Extracted {
    std::unique_ptr<container::AtomicOutput> out;
    std::int64_t unpacked = -1;
    int code = DF_OK;
    std::string error;
};

// Decompresses one entry into a temporary output beside its target; the
// caller decides whether it takes the target's name. Safe from any thread.
Extracted extract_entry(int fd, const Planned &p, bool make_folder)
{
    Extracted x;
    if (p.cut) {
        x.code = EX_CUT;
        return x;
    }
    if (make_folder && !QFileInfo(p.folder).isDir() && !QDir().mkpath(p.folder)) {
        x.code = EX_FOLDER;
        return x;
    }
    x.out = std::make_unique<container::AtomicOutput>();
    if (!x.out->open(native(p.target), &x.error)) {
        x.code = DF_DESTINATION;
        return x;
    }
    try {
        container::FdReader reader(fd, p.offset, p.packed);
        x.code = inflate_compressed(reader, x.out->stream(), &x.error, &x.unpacked);
        if (x.code == DF_SIZE)
            x.code = DF_DATA;
        if (x.code == DF_OK) {
            x.out->stream().flush();
            ::fdatasync(x.out->fd());  // the commit's own flush then finds little to do
        }
    } catch (const container::ReadError &e) {
        x.error = e.what();
        x.code = DF_DATA;
    } catch (const container::WriteError &e) {
        x.error = e.what();
        x.code = DF_DATA;
    }
    if (x.code != DF_OK)
        x.out->discard();
    return x;
}

}  // namespace

int read_archive(QStringList &Names, QStringList &Sizes, const QString &ArchiveName, QString &ErrorText,
                 bool Extract, const QStringList &Selected, bool RestorePaths, const QString &DestDir,
                 bool CheckPassword, const engine::PasswordBytes &Password, bool &IsProtected)
{
    platform::Prompter &ask = platform::prompter();
    if (Extract && Selected.isEmpty()) {
        ask.information(QStringLiteral("You have not selected any files from the archive to be decompressed."));
        return 0;
    }
    std::string text;
    const std::string archive_path = native(ArchiveName);
    container::File file = container::File::open_read(archive_path, &text);
    if (!file.is_open() || !file.is_regular()) {
        ErrorText = QStringLiteral("Error. Could open strm file: ") + ArchiveName;
        ask.error(QStringLiteral("Could not open the file:\r") + ArchiveName + QStringLiteral("\rDecompression aborted."));
        return RA_NOT_OPENED;
    }
    const std::int64_t file_size = file.size(&text);
    unsigned char prefix[prefix_size];
    std::int64_t got = 0;
    if (file_size >= 5) {
        container::FdReader reader(file.fd(), 0, std::min<std::int64_t>(file_size, prefix_size));
        try {
            got = static_cast<std::int64_t>(reader.Read(prefix, prefix_size));
        } catch (const container::ReadError &) {
            got = 0;
        }
    }
    ArchivePrefix front;
    const int front_code = read_archive_prefix(prefix, got, front);
    if (front.has_magic)
        IsProtected = front.is_protected;
    if (front_code != 0)
        return front_code;
    const QString &check = front.check;

    // The caller asks for the check of a protected archive only; an archive
    // made without password opens whatever its check field holds.
    if (CheckPassword && ::sha1_hex_of_password(Password) != check) {
        ask.warning(QStringLiteral("The password entered is not correct."));
        return 0;
    }

    std::int64_t members_begin = 0;
    QString why;
    const int fd_of_archive = file.fd();
    auto region = [&](std::int64_t offset, std::int64_t length) -> std::unique_ptr<TCX_stream> {
        return std::make_unique<container::FdReader>(fd_of_archive, offset, length);
    };
    if (!read_archive_index(prefix, got, file_size, region, Names, Sizes, members_begin, &why)) {
        ErrorText = why;
        ask.error(QStringLiteral("\rCould not decompress Header.\rDecompression was aborted."));
        return RA_HEADER;
    }
    if (!Extract)
        return 0;

    const int count = int(Names.size());
    ArchiveProgress &progress = archive_progress();
    progress.begin(QStringLiteral("De-compressing [%1] files.").arg(count), count);

    // Where each selected entry goes.
    std::vector<Planned> plan;
    QStringList passed_over;
    std::int64_t offset = members_begin;
    const QStringList sizes = Sizes.mid(Sizes.size() - count);
    for (int i = 0; i < count; ++i) {
        const QString &name = Names.at(i);
        const std::int64_t packed_size = sizes.at(i).toLongLong();
        const std::int64_t here = offset;
        offset += packed_size;
        progress.line(QStringLiteral("%1:%2").arg(i).arg(entry_file_name(name)), true);
        if (!is_selected_index(i, Selected))
            continue;
        QString folder, target, reason;
        if (!entry_target(name, DestDir, RestorePaths, &folder, &target, &reason)) {
            passed_over.append(name + QStringLiteral("  (") + reason + QLatin1Char(')'));
            continue;
        }
        if (container::same_file(file.fd(), native(target))) {
            passed_over.append(name + QStringLiteral("  (the archive itself)"));
            continue;
        }
        plan.push_back({name, folder, target, here, packed_size, offset > file_size});
    }

    // Entries are decompressed ahead on worker threads into temporary
    // outputs; each one's question is asked, and its output named, in order.
    int result = 0;
    bool yes_to_all = false;
    const int fd = file.fd();
    try {
        run_ordered<Extracted>(
            plan.size(), [&](std::size_t k) { return extract_entry(fd, plan[k], RestorePaths); },
            [&](std::size_t k, Extracted &x) {
                const Planned &p = plan[k];
                if (x.code == EX_FOLDER) {
                    progress.end();
                    ask.error(QStringLiteral("Could not create the directory: ") + p.folder
                              + QStringLiteral("\rDecompression aborted."));
                    result = RA_FOLDER;
                    return false;
                }
                if (x.code == EX_CUT) {
                    progress.end();
                    ask.error(QStringLiteral("The archive is cut short: it ends inside the entry\r") + p.name
                              + QStringLiteral("\rThat entry and the ones after it were not extracted."));
                    return false;
                }
                if (!yes_to_all && QFileInfo::exists(p.target)) {
                    progress.set_visible(false);
                    const platform::Answer answer = ask.message_box(
                        platform::BoxKind::Confirmation, platform::Buttons::YesNoYesToAll,
                        QStringLiteral("The file :\r") + p.target
                            + QStringLiteral("\rAlready exists in the directory.\rDo you want to ovewrite it?"));
                    if (answer == platform::Answer::YesToAll)
                        yes_to_all = true;
                    else if (answer != platform::Answer::Yes)
                        return true;  // skipped; its output is discarded
                    progress.set_visible(true);
                }
                send_decompress_started(p.name);
                if (x.code == DF_OK && !x.out->commit(x.unpacked, &x.error))
                    x.code = DF_RELEASE;
                if (x.code == DF_OK) {
                    send_decompress_done(p.name);
                    ++result;
                    return true;
                }
                report_decompress_failure(x.code, p.name, p.target);
                if (ask.message_box(platform::BoxKind::Confirmation, platform::Buttons::YesNo,
                                    QStringLiteral("Could not decompress file:") + p.name
                                        + QStringLiteral("\rDo you want to continue the decompression of the archive?"))
                    != platform::Answer::Yes) {
                    result = RA_STOPPED;
                    return false;
                }
                return true;
            },
            [] { platform::process_messages(); });
    } catch (const std::exception &e) {
        ErrorText = QStringLiteral("Error. After reading the compressed file, Could not free strm file: ") + ArchiveName;
        progress.end();
        return RA_NOT_CLOSED;
    }
    if (!file.close(&text)) {
        ErrorText = QStringLiteral("Error. After reading the compressed file, Could not free strm file: ") + ArchiveName;
        progress.end();
        return RA_NOT_CLOSED;
    }
    progress.end();
    if (!passed_over.isEmpty())
        ask.warning(QStringLiteral("These entries of the archive were passed over, because they would be written "
                                   "outside the chosen folder or are not file names:\r")
                    + passed_over.join(QLatin1Char('\r')));
    return result;
}

}  // namespace archive
