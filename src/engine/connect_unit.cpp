#include "engine/connect_unit.h"

#include "engine/container/container_io.h"
#include "engine/enc_decr.h"
#include "engine/container/sfx_layout.h"
#include "platform/prompter.h"
#include "platform/registry.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include <array>
#include <climits>
#include <optional>
#include <string>

namespace {

constexpr qint64 copy_chunk = 1 << 20;

// Writes all of bytes; false on a short or failed write.
bool write_all(QSaveFile &out, const char *bytes, qint64 size)
{
    while (size > 0) {
        const qint64 n = out.write(bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= n;
    }
    return true;
}

bool write_le32(QSaveFile &out, qint32 v)
{
    std::array<unsigned char, 4> b{};
    sfx_layout::put_le32(b.data(), v);
    return write_all(out, reinterpret_cast<const char *>(b.data()), 4);
}

bool write_le64(QSaveFile &out, qint64 v)
{
    std::array<unsigned char, 8> b{};
    sfx_layout::put_le64(b.data(), v);
    return write_all(out, reinterpret_cast<const char *>(b.data()), 8);
}

enum class CopyResult { Ok, ReadFailed, WriteFailed };

// Copies exactly count bytes of in into out (count < 0: up to the end, and
// the number copied is returned through copied).
CopyResult copy_bytes(QFile &in, QSaveFile &out, qint64 count, qint64 *copied)
{
    QByteArray buffer(copy_chunk, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        qint64 want = buffer.size();
        if (count >= 0) {
            if (done == count)
                break;
            want = std::min<qint64>(want, count - done);
        }
        const qint64 n = in.read(buffer.data(), want);
        if (n < 0)
            return CopyResult::ReadFailed;
        if (n == 0) {
            if (count >= 0)
                return CopyResult::ReadFailed;  // the file shrank under us
            break;
        }
        if (!write_all(out, buffer.constData(), n))
            return CopyResult::WriteFailed;
        done += n;
    }
    if (copied)
        *copied = done;
    return CopyResult::Ok;
}

std::optional<std::pair<dev_t, ino_t>> file_identity(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

// The permissions of the finished file: those of the file it replaces, or
// those of a new file, with execute wherever read is allowed.
QFileDevice::Permissions executable_permissions(const QString &output_path)
{
    QFileDevice::Permissions p;
    const QFileInfo existing(output_path);
    if (existing.exists()) {
        p = existing.permissions();
    } else {
        const mode_t mode = container::new_file_mode();
        if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
        if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
        if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
        if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
        if (mode & S_IROTH) p |= QFileDevice::ReadOther;
        if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    }
    if (p & QFileDevice::ReadOwner) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (p & QFileDevice::ReadGroup) p |= QFileDevice::ExeGroup;
    if (p & QFileDevice::ReadOther) p |= QFileDevice::ExeOther;
    return p;
}

bool is_container_path(const QString &path)
{
    return path.endsWith(QStringLiteral(".mvn"), Qt::CaseInsensitive);
}

}  // namespace

qint64 build_sfx_file(const QStringList &files, const QString &stub_path,
                      const QString &output_path, qint64 magic, qint32 has_encrypted,
                      qint32 is_protected, const QString &signature,
                      const SfxShowWorking &show_working, const SfxHideWorking &hide_working)
{
    const auto show = [&](const QString &text) {
        if (show_working)
            show_working(text);
    };
    const auto hide = [&] {
        if (hide_working)
            hide_working();
    };

    // The header holds exactly 40 ASCII signature bytes and a 32-bit count.
    const QString sig_text = signature.left(int(sfx_layout::signature_size));
    const QByteArray sig = sig_text.toUtf8();
    if (sig.size() != qsizetype(sfx_layout::signature_size) || sig_text.size() != sig.size()
        || files.size() > INT32_MAX)
        return SFX_ERR_OUTPUT;

    // Never replace one of the files being packed.
    if (const auto out_id = file_identity(output_path)) {
        for (const QString &path : files) {
            if (file_identity(path) == out_id)
                return SFX_ERR_OUTPUT;
        }
    }

    // 1. The output, under a temporary name until it is whole.
    QSaveFile out(output_path);
    if (!out.open(QIODevice::WriteOnly))
        return SFX_ERR_OUTPUT;

    // 2. The stub, copied whole.
    qint64 stub_size = 0;
    {
        QFile stub(stub_path);
        if (!QFileInfo(stub_path).isFile() || !stub.open(QIODevice::ReadOnly)) {
            out.cancelWriting();
            return SFX_ERR_STUB;
        }
        switch (copy_bytes(stub, out, -1, &stub_size)) {
        case CopyResult::Ok:
            break;
        case CopyResult::ReadFailed:
            out.cancelWriting();
            return SFX_ERR_STUB;
        case CopyResult::WriteFailed:
            out.cancelWriting();
            return SFX_ERR_OUTPUT;
        }
    }

    // 3. The header.
    if (!write_le32(out, is_protected) || !write_le32(out, has_encrypted) || !write_le32(out, 0)
        || !write_all(out, sig.constData(), sig.size())
        || !write_le32(out, static_cast<qint32>(files.size()))) {
        out.cancelWriting();
        return SFX_ERR_OUTPUT;
    }

    // 4. Every container must open with the same password.
    if (has_encrypted == 1) {
        std::string first_signature;
        bool have_first = false;
        for (const QString &path : files) {
            if (!is_container_path(path))
                continue;
            // The header reader shows its own boxes first.
            container::Header header;
            if (engine::read_container_header(path, header, true) != container::header_ok) {
                platform::prompter().warning(QStringLiteral("Error the encrpypted file: [") + path
                                             + QStringLiteral("]") + QStringLiteral("\r")
                                             + QStringLiteral("Cannot be accessed."));
                out.cancelWriting();
                return SFX_ERR_CONTAINER;
            }
            if (!have_first) {
                first_signature = header.signature;
                have_first = true;
            } else if (header.signature != first_signature) {
                platform::prompter().warning(QStringLiteral(
                    "All the encrypted files within the SFX file must have the same password.\r"
                    "The files you have selected do not.\r"
                    "The creation of the SFX file was aborted."));
                out.cancelWriting();
                return SFX_ERR_PASSWORDS;
            }
        }
    }

    // 5. The entries.
    for (const QString &path : files) {
        QFile in(path);
        if (!QFileInfo(path).isFile() || !in.open(QIODevice::ReadOnly)) {
            out.cancelWriting();
            return SFX_ERR_OUTPUT;
        }
        const QString name = QFileInfo(path).fileName();
        show(QStringLiteral("Adding:") + name);
        const QByteArray name_bytes = name.toUtf8();
        const qint64 size = in.size();
        const bool ok = write_le32(out, static_cast<qint32>(name_bytes.size()))
                        && write_all(out, name_bytes.constData(), name_bytes.size())
                        && write_le64(out, size)
                        && copy_bytes(in, out, size, nullptr) == CopyResult::Ok;
        in.close();
        hide();
        if (!ok) {
            out.cancelWriting();
            return SFX_ERR_OUTPUT;
        }
    }

    // 6. The trailer; then the finished file replaces any older one.
    show(QStringLiteral("Finalizing SFX."));
    const bool ok = write_le64(out, stub_size) && write_le64(out, magic)
                    && out.setPermissions(executable_permissions(output_path));
    const qint64 written = out.pos();
    const bool committed = ok && out.commit();
    if (!ok)
        out.cancelWriting();
    hide();
    return committed ? written : SFX_ERR_OUTPUT;
}

QString sfx_default_password()
{
    const QString fallback(QLatin1Char(sfx_layout::default_password_digit));
    platform::Registry reg(platform::RegistryRoot::LocalMachine);
    if (!reg.open_key(QStringLiteral("software\\Morvane"), false))
        return fallback;
    QString value;
    try {
        value = reg.read_string(QStringLiteral("sfx_default_password"));
    } catch (const platform::RegistryError &e) {
        if (e.kind() != platform::RegistryError::Kind::WrongType)
            return fallback;
        try {
            value = QString::number(reg.read_integer(QStringLiteral("sfx_default_password")));
        } catch (const platform::RegistryError &) {
            return fallback;
        }
    }
    reg.close_key();
    if (value.size() == 1 && value.at(0) >= QLatin1Char('0') && value.at(0) <= QLatin1Char('9'))
        return value;
    return fallback;
}
