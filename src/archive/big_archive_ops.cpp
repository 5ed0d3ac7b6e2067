#include "archive/big_archive_ops.h"

#include "archive/compressed_file.h"
#include "archive/compressor.h"
#include "engine/container/container_io.h"
#include "engine/container/little_endian.h"
#include "engine/enc_decr.h"
#include "engine/engine_paths.h"
#include "platform/plain/output_file.h"
#include "platform/registry.h"
#include "platform/status_text.h"
#include "utilities/path_parts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace archive {

namespace {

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

// Writes size bytes at offset of fd.
platform::Status pwrite_all(int fd, const unsigned char *data, std::size_t size, std::int64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return platform::Status::failure(n < 0 ? std::strerror(errno) : "nothing could be written");
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return {};
}

// Moves count bytes of fd from offset from down to offset to (to < from),
// front first, so that a piece is read before anything is written over it.
// Pieces no longer than the distance do not overlap and are copied inside
// the kernel; a file system that cannot do that goes through a buffer.
platform::Status move_down(int fd, std::int64_t from, std::int64_t to, std::int64_t count)
{
    const std::int64_t piece = std::min<std::int64_t>(from - to, std::int64_t(8) << 20);
    while (count > 0) {
        loff_t in = from, out = to;
        const ssize_t n = ::copy_file_range(fd, &in, fd, &out, static_cast<std::size_t>(std::min(count, piece)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
                break;  // the plain copy below
            return platform::Status::failure(n < 0 ? std::strerror(errno) : "the members area ended early");
        }
        // The piece is in its place: the device may start on it while the
        // next one moves (the closing flush waits for all of it).
        ::sync_file_range(fd, to, n, SYNC_FILE_RANGE_WRITE);
        from += n;
        to += n;
        count -= n;
    }
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, std::int64_t(1) << 20)));
    while (count > 0) {
        const auto length = static_cast<std::size_t>(std::min<std::int64_t>(count, std::int64_t(buffer.size())));
        const ssize_t n = ::pread(fd, buffer.data(), length, from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return platform::Status::failure(n < 0 ? std::strerror(errno) : "the members area ended early");
        if (platform::Status written = pwrite_all(fd, buffer.data(), static_cast<std::size_t>(n), to); !written)
            return written;
        from += n;
        to += n;
        count -= n;
    }
    return {};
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

// Whether path is folder or lies below it, name by name: "/a/out2/x" is not
// inside "/a/out".
bool is_inside(const QString &path, const QString &folder)
{
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList folder_names = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return names.size() >= folder_names.size()
           && std::equal(folder_names.begin(), folder_names.end(), names.begin());
}

}  // namespace

platform::Result<EntryTarget> entry_target(const QString &stored_name, const QString &dest_dir,
                                           bool restore_paths)
{
    const auto refuse = [](const char *why) -> platform::Result<EntryTarget> {
        return {{}, platform::Status::failure(why)};
    };
    const QString file = entry_file_name(stored_name);
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String("..")
        || file.contains(QChar(0)))
        return refuse("not a file name");
    const QString dest = QDir::cleanPath(dest_dir);
    QString wanted = dest;
    if (restore_paths)
        wanted = QDir::cleanPath(dest + QLatin1Char('/') + relative_dir_of(stored_name));
    if (!is_inside(wanted, dest) || wanted.contains(QChar(0)))
        return refuse("outside the chosen folder");
    const QString real_dest = resolved_path(dest);
    const QString real_wanted = resolved_path(wanted + QLatin1Char('/') + file);
    if (real_dest.isEmpty() || real_wanted.isEmpty() || real_wanted == real_dest
        || !is_inside(real_wanted, real_dest))
        return refuse("outside the chosen folder");
    const QString folder = wanted.endsWith(QLatin1Char('/')) ? wanted : wanted + QLatin1Char('/');
    return {{folder, folder + file}, {}};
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

// The members of an archive on their way out, in the archive's own output.
// The header in front of them holds their sizes, and how long it is once
// compressed is known only when the last member is done, so the members
// cannot be written at their final place while they are made. They go into
// the output as they come, beyond the most that the front (prefix and
// header) can take; at the end they are moved down behind it once, inside
// the kernel, and the file is cut to its length.
class MembersArea : public TCX_stream {
public:
    // largest_front: the most bytes the prefix and the compressed header
    // can take.
    MembersArea(container::AtomicOutput &out, std::int64_t largest_front)
        : out_(out), at_((largest_front + move_distance + page - 1) / page * page)
    {
    }

    std::size_t Read(void *, std::size_t) override { throw container::ReadError("the members area is written only"); }
    void Write(const void *Buffer, std::size_t Count) override
    {
        if (const platform::Status written =
                pwrite_all(out_.fd(), static_cast<const unsigned char *>(Buffer), Count, at_ + size_);
            !written)
            throw container::WriteError(written.error());
        size_ += static_cast<std::int64_t>(Count);
    }
    std::uint64_t Seek(std::int64_t, TCX_seekorigin) override { return static_cast<std::uint64_t>(size_); }
    std::uint64_t Size() override { return static_cast<std::uint64_t>(size_); }
    void SetSize(std::uint64_t) override { throw container::WriteError("the members area only grows"); }

    std::int64_t size() const { return size_; }

    // Writes front (prefix and compressed header) and moves the members
    // behind it; the output then holds the whole archive.
    platform::Status finish(const std::vector<unsigned char> &front)
    {
        try {
            out_.stream().Write(front.data(), front.size());
            out_.stream().flush();
        } catch (const container::WriteError &e) {
            return platform::Status::failure(e.what());
        }
        const auto members_begin = static_cast<std::int64_t>(front.size());
        if (platform::Status moved = move_down(out_.fd(), at_, members_begin, size_); !moved)
            return moved;
        if (::ftruncate(out_.fd(), members_begin + size_) != 0)
            return platform::Status::failure(std::strerror(errno));
        return {};
    }

private:
    // At least this far apart, the moved pieces are large.
    static constexpr std::int64_t move_distance = std::int64_t(8) << 20;
    static constexpr std::int64_t page = 4096;

    container::AtomicOutput &out_;
    const std::int64_t at_;
    std::int64_t size_ = 0;
};

// The box of an archive that could not be written, with the system's reason.
QString creation_failed_text(const QString &archive, const std::string &reason)
{
    return QStringLiteral("Application was not able create the archive file:\r") + archive
           + QStringLiteral("\r\rArchive operation failed.\rCheck that the destination directory can be written to.\r")
           + QString::fromStdString(reason);
}

// The start of the boxes of an archive that was not made.
QString could_not_create() { return QStringLiteral("Archive could not be created.\r"); }

// The sources of an archive, or nothing (with the refusal in outcome) when
// the archive is one of them.
std::optional<std::vector<SourceFile>> gather_sources(const QStringList &files, const std::string &archive_path,
                                                      engine::Outcome &outcome)
{
    std::vector<SourceFile> sources;
    sources.reserve(files.size());
    for (const QString &path : files) {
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
            outcome.fail(could_not_create()
                         + QStringLiteral("The file name of the resulting compressed file can not exist in the files "
                                          "to be compressed.\rPlease change the name of the file OR the destination "
                                          "directory.\r\rArchive operation aborted."));
            return std::nullopt;
        }
        sources.push_back(std::move(s));
    }
    return sources;
}

// The members compressed on worker threads, written in order.
class MemberWriter {
public:
    MemberWriter(const std::vector<SourceFile> &sources, MembersArea &members, const QString &archive,
                 ArchiveProgress &progress, engine::Outcome &outcome, unsigned threads, std::size_t memory_budget)
        : sources_(sources),
          members_(members),
          archive_(archive),
          progress_(progress),
          outcome_(outcome),
          threads_(threads),
          memory_budget_(memory_budget)
    {
        for (std::size_t f = 0; f < sources.size(); ++f) {
            const std::int64_t chunks = sources[f].open_code == CF_OK ? chunk_count(sources[f].size) : 1;
            for (std::int64_t c = 0; c < chunks; ++c) {
                jobs_.push_back({f, c});
                costs_.push_back(chunks > 1 ? std::min(chunk_size, sources[f].size - c * chunk_size) : sources[f].size);
            }
        }
    }

    // false after a failure, with its boxes in the outcome.
    bool run()
    {
        try {
            // Pieces done before their turn wait in memory, within the
            // budget, so that a slow piece holds no worker up.
            OrderedPlan<DeflatedChunk> plan;
            plan.ahead = std::size_t(compressor_threads(threads_)) * 32;
            plan.weight = &RunDeflaters::weight;
            plan.waiting_limit = memory_budget_;
            // The last jobs start biggest first, so that the threads run out
            // of work together.
            plan.start_order = small_jobs_last(costs_, std::size_t(compressor_threads(threads_)) * 8);
            run_ordered<DeflatedChunk>(
                threads_, jobs_.size(), [this](std::size_t j, std::size_t worker) { return deflate(jobs_[j], worker); },
                [this](std::size_t j, DeflatedChunk &chunk) { return take(jobs_[j], chunk); },
                [this] { progress_.waiting(); }, plan);
        } catch (const container::WriteError &e) {
            progress_.end();
            progress_.file_failed(Direction::Compress);
            outcome_.fail(could_not_create() + QStringLiteral("Error. Could free strm file: ") + archive_
                          + QStringLiteral("\r") + QString::fromStdString(e.what()));
            return false;
        }
        return !failed_;
    }

    std::vector<std::string> names;
    std::vector<std::int32_t> packed;

private:
    DeflatedChunk deflate(Job job, std::size_t worker)
    {
        const SourceFile &s = sources_[job.file];
        if (s.open_code != CF_OK)
            return DeflatedChunk{};
        const int fd = ::open(s.native_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            DeflatedChunk c;
            c.error = std::strerror(errno);
            return c;
        }
        DeflatedChunk c = deflaters_.of_worker(worker).chunk(fd, s.size, job.chunk);
        ::close(fd);
        return c;
    }

    bool take(Job job, const DeflatedChunk &chunk)
    {
        const SourceFile &s = sources_[job.file];
        if (job.chunk == 0) {
            progress_.line(QStringLiteral("(%1) %2").arg(job.file + 1).arg(QFileInfo(s.path).fileName()), true);
            progress_.file_started(Direction::Compress, s.path);
            if (s.open_code != CF_OK)
                return fail(s, s.open_code);
            joiner_ = std::make_unique<CompressedFileJoiner>(members_, s.size);
        }
        if (!chunk.error.empty())
            return fail(s, CF_SOURCE);
        joiner_->add(job.chunk, chunk);
        if (job.chunk == chunk_count(s.size) - 1) {
            const std::int64_t size = joiner_->written();
            if (size > INT32_MAX)
                return fail(s, CF_TOO_LARGE);
            names.push_back(s.path.toUtf8().toStdString());
            packed.push_back(static_cast<std::int32_t>(size));
            progress_.file_done(Direction::Compress, s.path);
        }
        return true;
    }

    bool fail(const SourceFile &s, int code)
    {
        const engine::Box box = compress_failure_box(code, s.path, archive_);
        outcome_.fail(box.text, box.kind);
        progress_.file_failed(Direction::Compress);
        progress_.end();
        outcome_.fail(QStringLiteral("Error. Could not compress the file :\r") + s.path);
        failed_ = true;
        return false;
    }

    const std::vector<SourceFile> &sources_;
    MembersArea &members_;
    const QString &archive_;
    ArchiveProgress &progress_;
    engine::Outcome &outcome_;
    const unsigned threads_;
    const std::size_t memory_budget_;
    RunDeflaters deflaters_{threads_};
    std::vector<Job> jobs_;
    std::vector<std::int64_t> costs_;  // what each job reads
    std::unique_ptr<CompressedFileJoiner> joiner_;
    bool failed_ = false;
};

// Writes the prefix, the packed header and the members to out and names it.
platform::Status finish_archive(container::AtomicOutput &out, const std::vector<unsigned char> &prefix,
                                const std::vector<unsigned char> &packed_header, MembersArea &members)
{
    std::vector<unsigned char> front(prefix);
    front.insert(front.end(), packed_header.begin(), packed_header.end());
    const std::int64_t expected = std::int64_t(front.size()) + members.size();
    if (platform::Status finished = members.finish(front); !finished)
        return finished;
    return out.commit(expected);
}

// The most bytes the prefix and the compressed header of sources can take.
std::int64_t largest_front(const std::vector<SourceFile> &sources)
{
    std::uint64_t header = 4;
    for (const SourceFile &s : sources)
        header += 8 + static_cast<std::uint64_t>(s.path.toUtf8().size());
    return static_cast<std::int64_t>(prefix_size + 4 + compressBound(static_cast<uLong>(header)));
}

}  // namespace

engine::Outcome create_archive(const CreateRequest &request)
{
    engine::Outcome outcome;
    if (request.files.isEmpty()) {
        outcome.tell(QStringLiteral("No files were selected to be archived."), platform::BoxKind::Warning);
        return outcome.cancel();
    }
    const bool has_password = !request.password.empty();
    const QByteArray magic(has_password ? magic_protected : magic_open, 5);
    const QByteArray check = (has_password ? ::sha1_hex_of_password(request.password)
                                           : ::sha1_hex_of_string(archive_password_word()))
                                 .toLatin1();

    const std::string archive_path = native(request.archive);
    const std::optional<std::vector<SourceFile>> sources = gather_sources(request.files, archive_path, outcome);
    if (!sources)
        return outcome;

    // The archive's output: the members go in as they are made, and the
    // prefix and the header in front of them at the end.
    container::AtomicOutput out(request.outputs);
    if (const platform::Status opened = out.open(archive_path); !opened)
        return outcome.fail(creation_failed_text(request.archive, opened.error()));
    MembersArea members(out, largest_front(*sources));

    ArchiveProgress nobody;
    ArchiveProgress &progress = request.progress ? *request.progress : nobody;
    progress.begin(QStringLiteral("Compressing [%1] files.").arg(request.files.size()), int(request.files.size()));
    MemberWriter writer(*sources, members, request.archive, progress, outcome, request.threads,
                        request.memory_budget);
    if (!writer.run())
        return outcome;

    const std::vector<unsigned char> header = build_archive_header(writer.names, writer.packed);
    const std::vector<unsigned char> packed_header = compress_bytes(header.data(), header.size());
    if (packed_header.size() > std::size_t(INT32_MAX)) {
        outcome.fail(QStringLiteral("Error. Could not compress the header file."));
        progress.end();
        return outcome;
    }

    progress.line(QStringLiteral("Creating the final output file."), false);
    std::vector<unsigned char> prefix(magic.begin(), magic.end());
    prefix.insert(prefix.end(), check.begin(), check.end());
    put_le32(prefix, static_cast<std::uint32_t>(packed_header.size()));
    const platform::Status finished = finish_archive(out, prefix, packed_header, members);
    progress.line(QStringLiteral("Cleaning up."), false);
    progress.end();
    if (!finished) {
        out.discard();
        return outcome.fail(creation_failed_text(request.archive, finished.error()));
    }
    outcome.written.append(request.archive);
    return outcome;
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
};

// Decompresses one entry into a temporary output beside its target; the
// caller decides whether it takes the target's name. Safe from any thread.
Extracted extract_entry(int fd, const Planned &p, bool make_folder, platform::OutputFileOps *outputs)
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
    x.out = std::make_unique<container::AtomicOutput>(outputs);
    if (!x.out->open(native(p.target))) {
        x.code = DF_DESTINATION;
        return x;
    }
    try {
        container::FdReader reader(fd, p.offset, p.packed);
        const Inflation inflation = inflate_compressed(reader, x.out->stream());
        x.code = inflation.code;
        x.unpacked = inflation.unpacked_size;
        if (x.code == DF_SIZE)
            x.code = DF_DATA;
        if (x.code == DF_OK) {
            x.out->stream().flush();
            ::fdatasync(x.out->fd());  // the commit's own flush then finds little to do
        }
    } catch (const container::ReadError &) {
        x.code = DF_DATA;
    } catch (const container::WriteError &) {
        x.code = DF_DATA;
    }
    if (x.code != DF_OK)
        x.out->discard();
    return x;
}

// An archive open for reading, its header read.
struct OpenedArchive {
    container::File file;
    std::int64_t size = 0;
    std::int64_t members_begin = 0;
    QStringList sizes;  // as the header parser gives them
};

// Opens the archive, checks the password when asked and reads the header
// into result's names and sizes. false when the reading ends there (the
// outcome says why).
bool open_archive(const ReadRequest &request, OpenedArchive &a, ArchiveContents &result)
{
    engine::Outcome &outcome = result.outcome;
    a.file = container::File::open_read(native(request.archive));
    if (!a.file.is_open() || !a.file.is_regular()) {
        outcome.fail(QStringLiteral("Could not open the file:\r") + request.archive
                     + QStringLiteral("\rDecompression aborted."));
        return false;
    }
    if (!a.file.size(a.size))
        a.size = -1;
    unsigned char prefix[prefix_size];
    std::int64_t got = 0;
    if (a.size >= 5) {
        container::FdReader reader(a.file.fd(), 0, std::min<std::int64_t>(a.size, prefix_size));
        try {
            got = static_cast<std::int64_t>(reader.Read(prefix, prefix_size));
        } catch (const container::ReadError &) {
            got = 0;
        }
    }
    ArchivePrefix front;
    const int front_code = read_archive_prefix(prefix, got, front);
    if (front.has_magic)
        result.is_protected = front.is_protected;
    if (front_code != 0) {
        outcome.code = engine::Outcome::Code::Failed;  // not an archive: the caller says so
        return false;
    }
    // The caller asks for the check of a protected archive only; an archive
    // made without password opens whatever its check field holds.
    if (request.check_password && ::sha1_hex_of_password(request.password) != front.check) {
        outcome.tell(QStringLiteral("The password entered is not correct."), platform::BoxKind::Warning).cancel();
        return false;
    }
    const int fd = a.file.fd();
    auto region = [fd](std::int64_t offset, std::int64_t length) -> std::unique_ptr<TCX_stream> {
        return std::make_unique<container::FdReader>(fd, offset, length);
    };
    // The box is the same whatever broke the header.
    const platform::Result<ArchiveIndex> index = read_archive_index(prefix, got, a.size, region);
    if (!index) {
        outcome.fail(QStringLiteral("\rCould not decompress Header.\rDecompression was aborted."));
        return false;
    }
    result.names = index.value.names;
    a.sizes = index.value.sizes;
    a.members_begin = index.value.members_begin;
    for (const QString &size : a.sizes)
        result.sizes.append(size.toLongLong());
    return true;
}

// Where each selected entry goes; the entries that may not be written are
// named in passed_over.
std::vector<Planned> plan_extraction(const ReadRequest &request, const OpenedArchive &a,
                                     const ArchiveContents &listed, ArchiveProgress &progress,
                                     QStringList &passed_over)
{
    std::vector<Planned> plan;
    std::int64_t offset = a.members_begin;
    for (int i = 0; i < listed.names.size(); ++i) {
        const QString &name = listed.names.at(i);
        const std::int64_t packed_size = listed.sizes.at(i);
        const std::int64_t here = offset;
        offset += packed_size;
        progress.line(QStringLiteral("%1:%2").arg(i).arg(entry_file_name(name)), true);
        if (!request.selected.contains(i))
            continue;
        const platform::Result<EntryTarget> placed = entry_target(name, request.dest_dir, request.restore_paths);
        if (!placed) {
            passed_over.append(name + QStringLiteral("  (") + platform::reason(placed) + QLatin1Char(')'));
            continue;
        }
        const EntryTarget &to = placed.value;
        if (container::same_file(a.file.fd(), native(to.target))) {
            passed_over.append(name + QStringLiteral("  (the archive itself)"));
            continue;
        }
        plan.push_back({name, to.folder, to.target, here, packed_size, offset > a.size});
    }
    return plan;
}

// Takes the decompressed entries in order: asks about each one that would
// replace a file, names its output, and asks whether to go on after a
// failure. false ends the extraction.
class EntryTaker {
public:
    EntryTaker(ArchiveProgress &progress, ArchiveQuestions &questions, engine::Outcome &outcome,
               const std::atomic<bool> *stop)
        : progress_(progress), questions_(questions), outcome_(outcome), stop_(stop)
    {
    }

    bool take(const Planned &p, Extracted &x)
    {
        if (stop_ && stop_->load()) {
            outcome_.cancel();
            return false;
        }
        if (x.code == EX_FOLDER) {
            // Reported at the end; the other entries go on.
            if (!unmade_folders_.contains(p.folder))
                unmade_folders_.append(p.folder);
            unextracted_.append(p.name);
            return true;
        }
        if (x.code == EX_CUT) {
            progress_.end();
            outcome_.tell(QStringLiteral("The archive is cut short: it ends inside the entry\r") + p.name
                              + QStringLiteral("\rThat entry and the ones after it were not extracted."),
                          platform::BoxKind::Error);
            return false;
        }
        // Anything of the name counts, a link that leads nowhere too.
        if (!yes_to_all_ && platform::name_taken(native(p.target))) {
            progress_.set_visible(false);
            const ArchiveQuestions::Overwrite answer = questions_.overwrite(p.target);
            progress_.set_visible(true);
            if (answer == ArchiveQuestions::Overwrite::YesToAll)
                yes_to_all_ = true;
            else if (answer != ArchiveQuestions::Overwrite::Yes)
                return true;  // skipped; its output is discarded
        }
        progress_.file_started(Direction::Decompress, p.name);
        if (x.code == DF_OK && !x.out->commit(x.unpacked))
            x.code = DF_RELEASE;
        if (x.code == DF_OK) {
            progress_.file_done(Direction::Decompress, p.name);
            outcome_.written.append(p.target);
            return true;
        }
        progress_.file_failed(Direction::Decompress);
        if (!questions_.go_on_after_failure(decompress_failure_box(x.code, p.name, p.target), p.name)) {
            outcome_.code = engine::Outcome::Code::Failed;
            return false;
        }
        return true;
    }

    // The box of the entries whose folder could not be made.
    void tell_unmade_folders()
    {
        if (unextracted_.isEmpty())
            return;
        QStringList lines;
        for (const QString &folder : unmade_folders_)
            lines.append(QStringLiteral("Could not create the directory: ") + folder);
        lines.append(QStringLiteral("These entries of the archive were not extracted:"));
        outcome_.tell((lines + unextracted_).join(QLatin1Char('\r')), platform::BoxKind::Error);
    }

private:
    ArchiveProgress &progress_;
    ArchiveQuestions &questions_;
    engine::Outcome &outcome_;
    const std::atomic<bool> *stop_;
    bool yes_to_all_ = false;
    QStringList unmade_folders_;
    QStringList unextracted_;
};

// Extracts the planned entries of an opened archive.
void extract_entries(const ReadRequest &request, OpenedArchive &a, ArchiveContents &result)
{
    engine::Outcome &outcome = result.outcome;
    const int count = int(result.names.size());
    ArchiveProgress not_shown;
    ArchiveProgress &progress = request.progress ? *request.progress : not_shown;
    progress.begin(QStringLiteral("De-compressing [%1] files.").arg(count), count);
    QStringList passed_over;
    const std::vector<Planned> plan = plan_extraction(request, a, result, progress, passed_over);

    // Entries are decompressed ahead on worker threads into temporary
    // outputs; each one's question is asked, and its output named, in order.
    NoQuestions nobody;
    EntryTaker taker(progress, request.questions ? *request.questions : nobody, outcome, request.stop);
    const int fd = a.file.fd();
    bool closed = false;
    try {
        run_ordered<Extracted>(
            request.threads, plan.size(), [&](std::size_t k, std::size_t) { return extract_entry(fd, plan[k], request.restore_paths, request.outputs); },
            [&](std::size_t k, Extracted &x) { return taker.take(plan[k], x); }, [&] { progress.waiting(); });
        closed = a.file.close().ok();
    } catch (const std::exception &) {
        closed = false;
    }
    progress.end();
    if (!closed) {
        outcome.code = engine::Outcome::Code::Failed;  // the caller says that it failed
        return;
    }
    taker.tell_unmade_folders();
    if (!passed_over.isEmpty())
        outcome.tell(QStringLiteral("These entries of the archive were passed over, because they would be written "
                                    "outside the chosen folder or are not file names:\r")
                         + passed_over.join(QLatin1Char('\r')),
                     platform::BoxKind::Warning);
}

}  // namespace

ArchiveContents read_archive(const ReadRequest &request)
{
    ArchiveContents result;
    if (request.extract && request.selected.isEmpty()) {
        result.outcome.tell(QStringLiteral("You have not selected any files from the archive to be decompressed."))
            .cancel();
        return result;
    }
    OpenedArchive opened;
    if (!open_archive(request, opened, result) || !request.extract)
        return result;
    extract_entries(request, opened, result);
    return result;
}

}  // namespace archive
