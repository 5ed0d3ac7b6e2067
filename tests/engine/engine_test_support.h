#pragma once

// Helpers shared by the engine's tests: the program's temporary folder and
// the status memo pointed at the test, and file helpers.

#include "cipher/CXstream.h"
#include "engine/container/container_crypt.h"
#include "engine/container/container_format.h"
#include "engine/delete_dir_unit.h"
#include "engine/status_output.h"
#include "support/test_dirs.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <optional>

#include <csignal>
#include <sys/resource.h>

namespace engine_test {

// A private temporary folder for the lifetime of the object; the status
// writers it hands out collect their lines in memo and progress.
class EngineEnvironment {
public:
    EngineEnvironment() = default;
    EngineEnvironment(const EngineEnvironment &) = delete;
    EngineEnvironment &operator=(const EngineEnvironment &) = delete;

    // Writers into memo and progress.
    engine::StatusLines status()
    {
        return {[this](const QString &line) { memo.append(line); },
                [this](const QString &line) { progress.append(line); }};
    }
    // An interactive wipe of passes passes that writes into memo.
    engine::WipeRun wipe(int passes = 1, engine::WipeProgress on_progress = {})
    {
        return {passes, [this](const QString &line) { memo.append(line); }, std::move(on_progress)};
    }
    QString temp_path() const { return temp_.path(); }
    // Entries left in the temporary folder.
    QStringList temp_entries() const
    {
        return QDir(temp_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                            | QDir::NoDotAndDotDot);
    }

    QStringList memo;
    QStringList progress;

private:
    test_support::ScratchDir temp_;
};

// While the object lives, the files the process writes may not grow past
// bytes: a write past the limit fails (SIGXFSZ is ignored) instead of
// ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &old_action_);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        applied_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, &old_action_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // The limit is in force.
    bool applied() const { return applied_; }

private:
    struct sigaction old_action_ {};
    rlimit saved_ {};
    bool applied_ = false;
};

inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot, QDir::Name);
}

// Bytes that differ from file to file and from position to position.
inline QByteArray pattern_bytes(qint64 size, unsigned seed = 1)
{
    QByteArray bytes(size, Qt::Uninitialized);
    unsigned x = seed * 2654435761u + 12345u;
    for (qint64 i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = char(x >> 23);
    }
    return bytes;
}

// What a hand-made container holds.
struct Crafted {
    int cipher = 1;
    std::string password = "pw";
    std::string stored_name = "file.txt";  // the bytes stored
    QByteArray content = "hello";
    bool record = false;
    std::string record_text;                // empty: the right one (or the filler)
    std::optional<std::int64_t> name_length;  // none: the stored name's length
};

// Writes a container as the format fixes it, from the container code's
// pieces, so that readers can be fed what the worker would not write.
inline QString write_container(const QString &path, const Crafted &c)
{
    std::string record = c.record_text;
    if (record.empty())
        record = c.record ? container::sha1_hex(std::string_view(c.content.constData(),
                                                                 std::size_t(c.content.size())))
                          : std::string(container::record_filler);
    TCX_memorystream plain;
    unsigned char length[4];
    container::put_le32(length, std::int32_t(c.name_length.value_or(std::int64_t(c.stored_name.size()))));
    plain.Write(length, 4);
    plain.Write(c.stored_name.data(), c.stored_name.size());
    plain.Write(c.content.constData(), std::size_t(c.content.size()));
    plain.SetPosition(0);
    TCX_memorystream payload;
    const int code = container::cipher_code_known(c.cipher) ? c.cipher : 1;
    container::encrypt_payload(code, c.password, plain, payload, plain.Size());
    QByteArray bytes = QByteArray::fromStdString(
        container::make_header_bytes(c.cipher, c.record, container::sha1_hex(c.password), record));
    bytes.append(reinterpret_cast<const char *>(payload.Memory()), qsizetype(payload.Size()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

}  // namespace engine_test
