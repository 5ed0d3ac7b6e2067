/*
 * Packs files behind a copied stub into one self-extracting output. build_sfx_file checks the
 * signature and the output path first, then writes stub, header, entries and trailer in that order
 * to one temporary stream, so byte positions follow from the order of the calls. The helpers
 * report an unreadable input by a negative code or false, while a WriteError passes through them
 * to the catch at the end. The output gets its name only at commit, and the returned SfxOutcome
 * gathers the result code and the message boxes on the way.
 */
#include "engine/connect_unit.h"

#include "engine/container/container_io.h"
#include "engine/enc_decr.h"
#include "engine/container/sfx_layout.h"
#include "engine/engine_paths.h"
#include "utilities/path_parts.h"

#include <sys/stat.h>

#include <array>
#include <climits>
#include <optional>
#include <string>

namespace {

using engine::native_path;

// Writes exactly count bytes of the file fd from its start into out;
// ReadError when it has fewer.
void copy_file(int fd, std::int64_t count, container::FdWriter &out)
{
    // The count was measured before the copy, so a file that shrinks meanwhile raises ReadError
    // instead of leaving fewer bytes than announced.
    container::FdReader in(fd, 0, count);
    if (out.CopyFrom(in, std::uint64_t(count)) != std::uint64_t(count))
        throw container::ReadError("read: unexpected end of file");
}

void write_le32(container::FdWriter &out, qint32 v)
{
    std::array<unsigned char, 4> b{};
    sfx_layout::put_le32(b.data(), v);
    out.Write(b.data(), b.size());
}

void write_le64(container::FdWriter &out, qint64 v)
{
    std::array<unsigned char, 8> b{};
    sfx_layout::put_le64(b.data(), v);
    out.Write(b.data(), b.size());
}

// stat follows symbolic links, so a link and its target count as the same file. The result is
// empty when the path cannot be examined, for example because it does not exist.
std::optional<std::pair<dev_t, ino_t>> file_identity(const QString &path)
{
    struct stat st {};
    if (::stat(native_path(path).c_str(), &st) != 0)
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

// A new file's permissions with execute wherever read is allowed.
mode_t executable_mode()
{
    // For example 0644 becomes 0755 and 0600 becomes 0700.
    mode_t mode = container::new_file_mode();
    if (mode & S_IRUSR) mode |= S_IXUSR;
    if (mode & S_IRGRP) mode |= S_IXGRP;
    if (mode & S_IROTH) mode |= S_IXOTH;
    return mode;
}

bool is_container_path(const QString &path)
{
    return path.endsWith(QStringLiteral(".mvn"), Qt::CaseInsensitive);
}

bool is_symbolic_link(const QString &path)
{
    // lstat looks at the link itself, so a link whose target is gone still counts.
    struct stat st {};
    return ::lstat(native_path(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Every listed container must open with the same password: SFX_ERR_CONTAINER
// or SFX_ERR_PASSWORDS with its boxes (the header reader's first), else 0.
qint64 check_one_password(const QStringList &files, engine::Boxes &boxes)
{
    std::string first_signature;
    // A separate flag is kept because parse_header accepts a signature length of 0, so an empty
    // string could not stand for "none seen yet".
    bool have_first = false;
    for (const QString &path : files) {
        if (!is_container_path(path))
            continue;
        const engine::HeaderRead read = engine::read_container_header(path);
        // The reader's boxes are taken over before its result is tested, so they come ahead of the
        // builder's own box.
        boxes.append(read.outcome.boxes);
        if (!read.outcome.ok()) {
            boxes.append({platform::BoxKind::Warning, QStringLiteral("Error the encrpypted file: [") + path
                                                          + QStringLiteral("]") + QStringLiteral("\r")
                                                          + QStringLiteral("Cannot be accessed.")});
            return SFX_ERR_CONTAINER;
        }
        if (!have_first) {
            first_signature = read.header.signature;
            have_first = true;
        } else if (read.header.signature != first_signature) {
            boxes.append({platform::BoxKind::Warning,
                          QStringLiteral("All the encrypted files within the SFX file must have the same password.\r"
                                         "The files you have selected do not.\r"
                                         "The creation of the SFX file was aborted.")});
            return SFX_ERR_PASSWORDS;
        }
    }
    return 0;
}

// Copies the stub whole into out: its size, or SFX_ERR_STUB.
qint64 write_stub(const QString &stub_path, container::FdWriter &out)
{
    container::File stub = container::File::open_read(native_path(stub_path));
    // The size serves as copy count and as return value; being non-negative, it cannot be confused
    // with an error code.
    std::int64_t size = -1;
    if (!stub.is_open() || !stub.is_regular() || !stub.size(size))
        return SFX_ERR_STUB;
    try {
        copy_file(stub.fd(), size, out);
    } catch (const container::ReadError &) {
        return SFX_ERR_STUB;
    }
    return size;
}

// One entry: the name's length and bytes, the size and the file. false when
// the file cannot be read.
bool write_entry(const QString &path, container::FdWriter &out, const std::function<void(const QString &)> &show,
                 const std::function<void()> &hide)
{
    // Failing before show needs no hide. After show, both success and ReadError reach the hide
    // below; a WriteError skips it and is handled in build_sfx_file.
    container::File in = container::File::open_read(native_path(path));
    if (!in.is_open() || !in.is_regular())
        return false;
    const QString name = utilities::file_name_part(path);
    show(QStringLiteral("Adding:") + name);
    // The length written is that of the UTF-8 bytes, not of the QString: "é.txt" has 5 characters
    // but 6 bytes, so 6 is stored.
    const QByteArray name_bytes = name.toUtf8();
    std::int64_t size = -1;
    bool ok = in.size(size).ok();
    if (ok) {
        try {
            write_le32(out, static_cast<qint32>(name_bytes.size()));
            out.Write(name_bytes.constData(), std::size_t(name_bytes.size()));
            write_le64(out, size);
            copy_file(in.fd(), size, out);
        } catch (const container::ReadError &) {
            // Part of the entry may already be in the output here, so the caller has to give up
            // the whole output on false.
            ok = false;
        }
    }
    hide();
    return ok;
}

// true when output_path is one of files (the same file, by device and inode).
bool is_one_of(const QString &output_path, const QStringList &files)
{
    // Without a file at output_path there is nothing to protect. The early return also matters for
    // the comparison below, where two empty identities would be equal and a missing input would
    // match a missing output.
    const auto out_id = file_identity(output_path);
    if (!out_id)
        return false;
    for (const QString &path : files) {
        if (file_identity(path) == out_id)
            return true;
    }
    return false;
}

}  // namespace

SfxOutcome build_sfx_file(const QStringList &files, const QString &stub_path,
                          const QString &output_path, qint64 magic, qint32 has_encrypted,
                          qint32 is_protected, const QString &signature,
                          const SfxShowWorking &show_working, const SfxHideWorking &hide_working,
                          bool replace_existing, platform::OutputFileOps *ops)
{
    // Calling an empty std::function throws, so both callbacks are wrapped and may be left out.
    const std::function<void(const QString &)> show = [&](const QString &text) {
        if (show_working)
            show_working(text);
    };
    const std::function<void()> hide = [&] {
        if (hide_working)
            hide_working();
    };
    SfxOutcome sfx;
    // Returns a copy of sfx that keeps the boxes gathered so far, so the caller can still show why
    // the build failed.
    auto fail = [&](qint64 code) {
        sfx.result = code;
        sfx.outcome.code = engine::Outcome::Code::Failed;
        sfx.outcome.written.clear();
        return sfx;
    };

    // The header holds exactly 40 ASCII signature bytes and a 32-bit count.
    const QString sig_text = signature.left(int(sfx_layout::signature_size));
    // Comparing both lengths rejects non-ASCII text: 38 ASCII characters and one "é" make 40 bytes
    // but only 39 characters. Text beyond the first 40 characters has been cut off already.
    const QByteArray sig = sig_text.toUtf8();
    if (sig.size() != qsizetype(sfx_layout::signature_size) || sig_text.size() != sig.size()
        || files.size() > INT32_MAX)
        return fail(SFX_ERR_OUTPUT);

    // Never write over one of the files being packed.
    if (is_one_of(output_path, files))
        return fail(SFX_ERR_OUTPUT);

    // 1. The output, under a temporary name until it is whole.
    container::AtomicOutput out(ops);
    const container::Placement placement = replace_existing || is_symbolic_link(output_path)
                                               ? container::Placement::replace
                                               : container::Placement::keep_others;
    if (!out.open(native_path(output_path), placement))
        return fail(SFX_ERR_OUTPUT);
    out.set_plaintext(true);  // plain files are packed as they are

    try {
        // 2. The stub, copied whole.
        const qint64 stub_size = write_stub(stub_path, out.stream());
        if (stub_size < 0)
            return fail(stub_size);

        // 3. The header.
        write_le32(out.stream(), is_protected);
        write_le32(out.stream(), has_encrypted);
        write_le32(out.stream(), 0);
        out.stream().Write(sig.constData(), std::size_t(sig.size()));
        write_le32(out.stream(), static_cast<qint32>(files.size()));

        // 4. Every container must open with the same password.
        if (has_encrypted == 1) {
            // Runs before the first entry, so a mismatch is found without copying the listed
            // files.
            if (const qint64 code = check_one_password(files, sfx.outcome.boxes); code != 0)
                return fail(code);
        }

        // 5. The entries.
        for (const QString &path : files) {
            if (!write_entry(path, out.stream(), show, hide))
                return fail(SFX_ERR_OUTPUT);
        }

        // 6. The trailer; then the finished file takes its name.
        show(QStringLiteral("Finalizing SFX."));
        // The trailer is the last 16 bytes, so it can be found from the end of the file; the
        // stub's size in it is also the header's offset.
        write_le64(out.stream(), stub_size);
        write_le64(out.stream(), magic);
        // Taken after the trailer so that it is included. A stub of 1000 bytes and one 10-byte
        // file named "a.txt" give 1000 + 56 + (4 + 5 + 8 + 10) + 16 = 1099.
        const qint64 written = qint64(out.stream().written());
        const bool committed = out.commit(written, executable_mode()).ok();
        // Hidden before the result is tested, so the text goes away on failure too.
        hide();
        if (!committed)
            return fail(SFX_ERR_OUTPUT);
        sfx.result = written;
        // The name is asked from out after the commit, because it can be a numbered one that
        // differs from output_path.
        sfx.outcome.written.append(engine::from_native(out.target()));
        return sfx;
    } catch (const container::WriteError &) {
        // The exception may have come between a show and its hide, so the text is taken down here.
        hide();
        return fail(SFX_ERR_OUTPUT);
    }
}

QString sfx_default_password(const QString &stored)
{
    // The size is tested first, so at(0) is not reached for an empty string. "7" is returned as it
    // is; "", "12" and "x" give the default digit.
    if (stored.size() == 1 && stored.at(0) >= QLatin1Char('0') && stored.at(0) <= QLatin1Char('9'))
        return stored;
    return QString(QLatin1Char(sfx_layout::default_password_digit));
}
