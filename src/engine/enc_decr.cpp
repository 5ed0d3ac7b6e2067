#include "engine/enc_decr.h"

#include "cipher/CXcrypt.h"
#include "engine/container/container_crypt.h"
#include "engine/container/container_format.h"
#include "engine/container/container_io.h"
#include "engine/decrypted_output.h"
#include "engine/delete_dir_unit.h"
#include "engine/engine_paths.h"
#include "engine/password_bytes.h"
#include "engine/status_output.h"
#include "engine/wipe_core.h"
#include "platform/prompter.h"
#include "utilities/some_utility_functions.h"

#include <cstring>
#include <optional>

using engine::from_std;
using engine::native_path;

namespace {

QString format_error_text(const QString &file_name)
{
    return QStringLiteral("An error occured while trying to read the file:\r[") + file_name
           + QStringLiteral("]") + QStringLiteral("\r")
           + QStringLiteral("This could be due to a file format error.") + QStringLiteral("\r")
           + QStringLiteral("If this file was created with a version of MVN lower than 4.0 you "
                            "must decrypt the file using the compatibility function.")
           + QStringLiteral("\r")
           + QStringLiteral("See the help file for more information about the new file format.");
}

// The caller's byte array as a stream: written sequentially from its start.
class ByteArrayWriter : public TCX_stream {
public:
    explicit ByteArrayWriter(QByteArray &bytes) : bytes_(bytes) {}
    std::size_t Read(void *, std::size_t) override { throw container::ReadError("read: write only"); }
    void Write(const void *Buffer, std::size_t Count) override
    {
        bytes_.append(static_cast<const char *>(Buffer), static_cast<qsizetype>(Count));
    }
    std::uint64_t Seek(std::int64_t, TCX_seekorigin) override { return std::uint64_t(bytes_.size()); }
    std::uint64_t Size() override { return std::uint64_t(bytes_.size()); }
    void SetSize(std::uint64_t) override { throw container::WriteError("set size: not supported"); }

private:
    QByteArray &bytes_;
};

int decrypt_stream_bytes(int cipher_code, TCX_stream &in, TCX_stream &out, std::string_view password)
{
    if (!container::cipher_code_known(cipher_code))
        return -1;
    const std::uint64_t position = in.Position();
    const std::uint64_t size = in.Size() > position ? in.Size() - position : 0;
    try {
        container::decrypt_payload(cipher_code, password, in, out, size);
    } catch (const container::ReadError &) {
        throw;
    } catch (const container::WriteError &) {
        throw;
    } catch (const std::exception &) {
        platform::prompter().warning(QStringLiteral("An error occured while trying to decrypt."));
        return -1;
    }
    return 0;
}

// A plaintext temporary file, wiped when the guard goes; a wipe that raises
// is reported, not passed on, and a file the wipe left is removed.
struct TemporaryGuard {
    QString path;
    ~TemporaryGuard()
    {
        if (path.isEmpty())
            return;
        try {
            wipe_file(path);
        } catch (const std::exception &e) {
            report_decrypt_status(from_std(e.what()));
        } catch (...) {
        }
        engine::remove_leftover(path);
    }
};

}  // namespace

int engine::read_container_header(const QString &file_name, container::Header &header,
                                  bool show_errors)
{
    const int result = container::read_header_file(native_path(file_name), header);
    if (show_errors) {
        if (result == container::header_cannot_open)
            platform::prompter().information(QStringLiteral("Could not open the file:") + file_name);
        else if (result == container::header_format_error)
            platform::prompter().information(format_error_text(file_name));
    }
    return result;
}

int read_encrypted_header(const QString &file_name, QString &header_text, QString &record,
                          int &cipher_code, int &version, bool &has_record, bool show_errors,
                          QString &signature, qint64 &payload_offset)
{
    container::Header header;
    const int result = engine::read_container_header(file_name, header, show_errors);
    if (result == container::header_ok) {
        header_text = QString::fromLatin1(header.text.data(), qsizetype(header.text.size()));
        record = QString::fromLatin1(header.record.data(), qsizetype(header.record.size()));
        cipher_code = header.cipher_code;
        version = header.version;
        has_record = header.has_record;
        signature = QString::fromLatin1(header.signature.data(), qsizetype(header.signature.size()));
        payload_offset = header.payload_offset;
    }
    return result;
}

QString sha1_hex_of_string(const QString &text)
{
    const engine::PasswordBytes bytes(text);
    return from_std(container::sha1_hex(bytes.view()));
}

int sha1_hex_of_file(const QString &path, QString &hex)
{
    std::string digest;
    if (!container::sha1_hex_of_path(native_path(path), digest, nullptr)) {
        hex.clear();
        platform::prompter().error(QStringLiteral("Unable to open file\r") + path);
        return -1;
    }
    hex = from_std(digest);
    return 1;
}

void report_decrypt_status(const QString &text)
{
    engine::write_status_memo(text + QLatin1Char('#'));
    engine::write_progress_status(text);
}

int decrypt_stream_by_code(int cipher_code, TCX_stream &in, TCX_stream &out, const QString &password)
{
    const engine::PasswordBytes bytes(password);
    return decrypt_stream_bytes(cipher_code, in, out, bytes.view());
}

void decrypt_file_to_file(const QString &input, const QString &output_name,
                          const QString &password, int &code, QString &result_text)
{
    container::Header header;
    if (engine::read_container_header(input, header, true) != container::header_ok) {
        result_text = QStringLiteral("err");
        code = -100;
        return;
    }
    const engine::PasswordBytes pw(password);
    if (!container::signature_matches(pw.view(), header.signature)) {
        result_text = QStringLiteral("hash");
        return;
    }

    auto fail = [&](int c) {
        result_text = QStringLiteral("err");
        if (c != 0)
            code = c;
    };
    TemporaryGuard temp;  // wiped when the routine returns, after plain is closed
    try {
        report_decrypt_status(QStringLiteral("Reading file: ") + input);
        std::string error;
        container::File in = container::File::open_read(native_path(input), &error);
        if (!in.is_open()) {
            report_decrypt_status(QStringLiteral("Error. Could not read file: ") + input);
            fail(-2);
            return;
        }
        const std::int64_t payload_size = header.payload_size();

        temp.path = get_temp_file_name();
        container::File plain = container::File::open_truncate(native_path(temp.path), &error);
        if (!plain.is_open()) {
            report_decrypt_status(QStringLiteral("Could not create File :") + temp.path);
            fail(0);
            return;
        }
        report_decrypt_status(QStringLiteral("Decrypting file now."));
        try {
            container::FdReader payload(in.fd(), header.payload_offset, payload_size);
            container::FdWriter plain_out(plain.fd());
            if (decrypt_stream_bytes(header.cipher_code, payload, plain_out, pw.view()) < 0) {
                report_decrypt_status(QStringLiteral("Error. Could not decrypt: ") + input);
                fail(-3);
                return;
            }
            plain_out.flush();
        } catch (const container::ReadError &e) {
            report_decrypt_status(QStringLiteral("Error. Could not read file: ") + input
                                  + QStringLiteral(" (") + from_std(e.what()) + QLatin1Char(')'));
            fail(-2);
            return;
        }

        container::FdReader plain_in(plain.fd(), 0, payload_size);
        std::string name_bytes;
        if (!container::read_name_prefix(plain_in, payload_size, name_bytes)) {
            report_decrypt_status(QStringLiteral("(1) File format is incorrect.!"));
            fail(-5);
            return;
        }
        const QString stored = engine::stored_name_text(name_bytes);
        report_decrypt_status(QStringLiteral("Decr. file name :") + stored);

        QString output = output_name;
        if (!engine::write_decrypted_output(in, input, name_bytes, plain_in, payload_size, output,
                                            report_decrypt_status)) {
            fail(-4);
            return;
        }
        plain.close(nullptr);
        result_text = from_std(container::lower_extension(native_path(engine::file_name_part(output))));

        if (header.has_record) {
            report_decrypt_status(QStringLiteral("Checking Integrity Record."));
            QString hex;
            sha1_hex_of_file(output, hex);
            if (hex != QString::fromLatin1(header.record.data(), qsizetype(header.record.size()))) {
                report_decrypt_status(
                    QStringLiteral("ERROR. Integrity Record does not match resulting file."));
                fail(-15);
            }
        }
        report_decrypt_status(QStringLiteral("Cleaning up."));
    } catch (const std::exception &) {
        report_decrypt_status(QStringLiteral("General Error Decrypting file: ") + input);
        fail(-100);
    }
}

void decrypt_file_to_memory(const QString &input, QString &stored_name, const QString &password,
                            QByteArray &stream, QString &result_text)
{
    container::Header header;
    if (engine::read_container_header(input, header, true) != container::header_ok) {
        result_text = QStringLiteral("err");
        return;
    }
    auto general_error = [&] {
        platform::prompter().error(QStringLiteral("Error\rCould not open or write to file.\rCheck "
                                                  "that the file is not in use by other application."));
        result_text = QStringLiteral("err");
    };
    try {
        report_decrypt_status(QStringLiteral("Started Decrypting to Memory"));
        report_decrypt_status(QStringLiteral("Reading file: ") + input);
        container::File in = container::File::open_read(native_path(input), nullptr);
        if (!in.is_open()) {
            general_error();
            return;
        }
        const engine::PasswordBytes pw(password);
        if (!container::signature_matches(pw.view(), header.signature)) {
            result_text = QStringLiteral("hash");
            return;
        }
        report_decrypt_status(QStringLiteral("Decrypting Now."));
        const std::int64_t payload_size = header.payload_size();
        // Deciphered straight into the caller's array, reserved up front so
        // that no copy of the plaintext is left behind by a reallocation.
        QByteArray plain;
        plain.reserve(qsizetype(payload_size));
        ByteArrayWriter writer(plain);
        container::FdReader payload(in.fd(), header.payload_offset, payload_size);
        const int rc = decrypt_stream_bytes(header.cipher_code, payload, writer, pw.view());
        in.close(nullptr);
        auto drop_plain = [&] {
            cipher::secure_zero(plain.data(), std::size_t(plain.size()));
            plain.clear();
        };
        if (rc < 0) {
            drop_plain();
            result_text = QStringLiteral("err");
            return;
        }
        std::int32_t n = -1;
        if (plain.size() >= container::name_length_size)
            n = container::get_le32(reinterpret_cast<const unsigned char *>(plain.constData()));
        std::optional<std::string> name;
        std::string name_bytes;
        if (container::stored_name_length_ok(n, payload_size)) {
            name_bytes.assign(plain.constData() + container::name_length_size, std::size_t(n));
            name = container::output_file_name(container::stored_name_to_utf8(name_bytes));
        }
        if (!name) {
            drop_plain();
            report_decrypt_status(QStringLiteral("(1) File format is incorrect.!"));
            result_text = QStringLiteral("err");
            return;
        }
        report_decrypt_status(QStringLiteral("Creating output."));
        const qsizetype prefix = qsizetype(container::name_length_size) + n;
        cipher::secure_zero(plain.data(), std::size_t(prefix));
        plain.remove(0, prefix);
        stream = std::move(plain);
        report_decrypt_status(QStringLiteral("File decrypted to memory. ")
                              + int_to_str_thousands(stream.size()) + QStringLiteral(" bytes"));
        stored_name = from_std(*name);
        result_text = from_std(container::lower_extension(*name));
    } catch (const std::exception &) {
        general_error();
    }
}
