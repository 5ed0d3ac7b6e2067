/*
 * Reads container headers, computes SHA-1 texts and decrypts containers on the calling thread.
 * Both container decryptions begin with read_container_header and compare the password with the
 * header's signature before deciphering. They then let container::decrypt_pass push the plain
 * bytes into a sink: a DecryptedFileSink for a file, a MemorySink for a byte array. The header
 * supplies the cipher code and the payload's offset and size, so it has to be read first. Failures
 * come back in the outcome, with boxes, a step number or a wrong-password flag, while progress
 * goes through report_decrypt_status.
 */
#include "engine/enc_decr.h"

#include "cipher/CXcrypt.h"
#include "engine/container/container_crypt.h"
#include "engine/container/container_format.h"
#include "engine/container/container_io.h"
#include "engine/container/container_pass.h"
#include "engine/decrypted_output.h"
#include "engine/delete_dir_unit.h"
#include "engine/engine_paths.h"
#include "engine/password_bytes.h"
#include "engine/status_output.h"
#include "engine/wipe_core.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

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

// A decryption that raised: the warning box.
void decryption_failed(engine::Boxes &boxes)
{
    // Adds only the box; the callers set the Failed code themselves.
    boxes.append({platform::BoxKind::Warning, QStringLiteral("An error occured while trying to decrypt.")});
}

}  // namespace

engine::HeaderRead engine::read_container_header(const QString &file_name)
{
    HeaderRead read;
    read.result = container::read_header_file(native_path(file_name), read.header);
    if (read.result == container::header_ok)
        return read;
    // Whatever a failed read put into the header is dropped, so a caller cannot work with
    // half-read values. A result that matches neither branch below, such as header_too_short,
    // stays Failed without a box.
    read.header = {};
    read.outcome.code = Outcome::Code::Failed;
    if (read.result == container::header_cannot_open)
        read.outcome.tell(QStringLiteral("Could not open the file:") + file_name);
    else if (read.result == container::header_format_error)
        read.outcome.tell(format_error_text(file_name));
    return read;
}

QString sha1_hex_of_string(const QString &text)
{
    // Goes through PasswordBytes so that a text is hashed as the same bytes a password is, which
    // keeps both functions' results comparable.
    return sha1_hex_of_password(engine::PasswordBytes(text));
}

QString sha1_hex_of_password(const engine::PasswordBytes &password)
{
    return from_std(container::sha1_hex(password.view()));
}

engine::FileDigest sha1_hex_of_file(const QString &path)
{
    engine::FileDigest digest;
    std::string hex;
    if (!container::sha1_hex_of_path(native_path(path), hex))
        digest.outcome.fail(QStringLiteral("Unable to open file\r") + path);
    else
        digest.hex = from_std(hex);
    return digest;
}

void report_decrypt_status(const engine::StatusLines &status, const QString &text)
{
    // The memo's line carries a closing "#", the progress label's text does not.
    status.to_memo(text + QLatin1Char('#'));
    status.to_progress(text);
}

engine::Outcome decrypt_stream_by_code(int cipher_code, TCX_stream &in, TCX_stream &out,
                                       const engine::PasswordBytes &password)
{
    engine::Outcome outcome;
    if (!container::cipher_code_known(cipher_code)) {
        outcome.code = engine::Outcome::Code::Failed;
        return outcome;
    }
    const std::uint64_t position = in.Position();
    // Both values are unsigned, so a position past the end must give 0 instead of wrapping round
    // to a huge size: size 100 at position 40 leaves 60, at position 120 it leaves 0.
    const std::uint64_t size = in.Size() > position ? in.Size() - position : 0;
    try {
        container::decrypt_payload(cipher_code, password.view(), in, out, size);
    } catch (const container::ReadError &e) {
        // Stream errors bring their own text into the box, so they are handled ahead of the
        // general handler, which knows only the fixed warning.
        outcome.fail(from_std(e.what()));
    } catch (const container::WriteError &e) {
        outcome.fail(from_std(e.what()));
    } catch (const std::exception &) {
        decryption_failed(outcome.boxes);
        outcome.code = engine::Outcome::Code::Failed;
    }
    return outcome;
}

engine::Decryption decrypt_file_to_file(const QString &input, const QString &output_name,
                                        const engine::PasswordBytes &password,
                                        const engine::StatusLines &status,
                                        platform::OutputFileOps *ops)
{
    const auto report = [&status](const QString &text) { report_decrypt_status(status, text); };
    engine::Decryption result;
    // Marks the result and returns a copy of it, so result stays usable after a call; the
    // integrity check below depends on that.
    auto fail = [&](int step) {
        result.outcome.code = engine::Outcome::Code::Failed;
        result.step = step;
        return result;
    };
    engine::HeaderRead read = engine::read_container_header(input);
    if (!read.outcome.ok()) {
        // The header's boxes are handed on. Step -100 is also used by the general handler at the
        // end, so the step alone does not tell the two apart.
        result.outcome.boxes = std::move(read.outcome.boxes);
        return fail(-100);
    }
    const container::Header &header = read.header;
    // Checked before any output exists, so a wrong password leaves nothing behind. The step is 0
    // here although the outcome is Failed; wrong_password is what tells this case apart.
    if (!container::signature_matches(password.view(), header.signature)) {
        result.wrong_password = true;
        return fail(0);
    }

    try {
        report(QStringLiteral("Reading file: ") + input);
        container::File in = container::File::open_read(native_path(input));
        if (!in.is_open()) {
            report(QStringLiteral("Error. Could not read file: ") + input);
            return fail(-2);
        }
        report(QStringLiteral("Decrypting file now."));
        // Declared after in, so it is destroyed before the descriptor it was given is closed.
        engine::DecryptedFileSink sink(input, in.fd(), output_name, report, false, ops);
        container::DecryptPass pass;
        if (!container::cipher_code_known(header.cipher_code)) {
            report(QStringLiteral("Error. Could not decrypt: ") + input);
            return fail(-3);
        }
        // This inner block sorts the failures of the pass: a read error ends with step -2, a
        // cipher failure with the warning box and step -3, and a write error is raised again for
        // the outer handler, which gives -100.
        try {
            pass = container::decrypt_pass(header.cipher_code, password.view(), in.fd(),
                                           header.payload_offset, header.payload_size(), sink,
                                           header.has_record);
        } catch (const container::ReadError &e) {
            report(QStringLiteral("Error. Could not read file: ") + input
                                  + QStringLiteral(" (") + from_std(e.what()) + QLatin1Char(')'));
            return fail(-2);
        } catch (const container::WriteError &) {
            throw;
        } catch (const std::exception &) {
            decryption_failed(result.outcome.boxes);
            report(QStringLiteral("Error. Could not decrypt: ") + input);
            return fail(-3);
        }
        // Raised outside the inner block, so a damaged name length ends in the outer handler as a
        // general error with step -100, not as the read error with step -2.
        if (pass.end == container::DecryptEnd::bad_name_length)
            throw container::ReadError("the stored name's length is damaged");
        if (pass.end == container::DecryptEnd::declined)
            return fail(-4);
        // Reached only when the whole payload went through. The output's name is asked for after
        // the commit, since the file may have taken a numbered name, and the extension is then
        // taken from that name.
        sink.commit();
        const QString output = sink.output();
        result.outcome.written.append(output);
        result.extension = from_std(container::lower_extension(native_path(utilities::file_name_part(output))));

        if (header.has_record) {
            report(QStringLiteral("Checking Integrity Record."));
            // pass.record was worked out while the payload streamed, because has_record was passed
            // to decrypt_pass; the output is not read a second time.
            if (pass.record != header.record) {
                report(
                    QStringLiteral("ERROR. Integrity Record does not match resulting file."));
                // Called without return: the output is already in place and stays listed in
                // written. The run continues to its last status line, and the caller gets Failed
                // with step -15 together with the file's name.
                fail(-15);
            }
        }
        report(QStringLiteral("Cleaning up."));
    } catch (const std::exception &) {
        report(QStringLiteral("General Error Decrypting file: ") + input);
        return fail(-100);
    }
    return result;
}

namespace {

// The file of a deciphered payload, kept in memory.
class MemorySink : public container::PlainSink {
public:
    // Keeps a reference, so status must outlive the sink.
    explicit MemorySink(const engine::StatusLines &status) : status_(status) {}
    bool begin(const std::string &stored_name, std::int64_t file_size) override
    {
        // Without a usable file name the payload is refused here, before memory is reserved for
        // it.
        name = container::output_file_name(container::stored_name_to_utf8(stored_name));
        if (!name)
            return false;
        report_decrypt_status(status_, QStringLiteral("Creating output."));
        // Reserved up front, so that no copy of the plaintext is left behind
        // by a reallocation.
        bytes.reserve(qsizetype(file_size));
        return true;
    }
    void write(const char *data, std::size_t size) override
    {
        bytes.append(data, qsizetype(size));
    }
    void drop()
    {
        // The overwriting must come before clear(), which gives up the buffer without erasing it.
        // The current size is used, so a partly filled buffer is covered, and an empty one costs
        // nothing.
        cipher::secure_zero(bytes.data(), std::size_t(bytes.size()));
        bytes.clear();
    }

    QByteArray bytes;
    // Empty until begin() has accepted the stored name; read it only after a pass that ended as
    // done.
    std::optional<std::string> name;

private:
    const engine::StatusLines &status_;
};

}  // namespace

engine::MemoryDecryption decrypt_file_to_memory(const QString &input, const engine::PasswordBytes &password,
                                                const engine::StatusLines &status)
{
    const auto report = [&status](const QString &text) { report_decrypt_status(status, text); };
    engine::MemoryDecryption result;
    // Moves result out, unlike the helper in decrypt_file_to_file, so a call must be the last use
    // of result: write it as return fail().
    auto fail = [&result] {
        result.outcome.code = engine::Outcome::Code::Failed;
        return std::move(result);
    };
    engine::HeaderRead read = engine::read_container_header(input);
    if (!read.outcome.ok()) {
        result.outcome.boxes = std::move(read.outcome.boxes);
        return fail();
    }
    const container::Header &header = read.header;
    auto general_error = [&] {
        result.outcome.fail(QStringLiteral("Error\rCould not open or write to file.\rCheck "
                                           "that the file is not in use by other application."));
        return std::move(result);
    };
    // Lives outside the try block so that the handler at the end can still erase plaintext that
    // was already collected.
    MemorySink sink(status);
    try {
        report(QStringLiteral("Started Decrypting to Memory"));
        report(QStringLiteral("Reading file: ") + input);
        container::File in = container::File::open_read(native_path(input));
        if (!in.is_open())
            return general_error();
        // Checked after the container is opened, so a file that cannot be opened gives the general
        // error box even when the password is wrong too.
        if (!container::signature_matches(password.view(), header.signature)) {
            result.wrong_password = true;
            return fail();
        }
        report(QStringLiteral("Decrypting Now."));
        if (!container::cipher_code_known(header.cipher_code))
            return fail();
        container::DecryptPass pass;
        try {
            pass = container::decrypt_pass(header.cipher_code, password.view(), in.fd(),
                                           header.payload_offset, header.payload_size(), sink, false);
        } catch (const container::ReadError &) {
            // Goes to the outer handler, which erases the buffer and reports the general error;
            // other failures of the pass get the decryption warning below.
            throw;
        } catch (const std::exception &) {
            sink.drop();
            decryption_failed(result.outcome.boxes);
            return fail();
        }
        // A damaged name length and a refused name both end here, with one status line and no box.
        // The buffer is erased before returning.
        if (pass.end != container::DecryptEnd::done) {
            sink.drop();
            report(QStringLiteral("(1) File format is incorrect.!"));
            return fail();
        }
        // Moved, not copied, so no second copy of the plaintext arises; from here on the size has
        // to be read from result.plain.
        result.plain = std::move(sink.bytes);
        report(QStringLiteral("File decrypted to memory. ")
                              + int_to_str_thousands(result.plain.size()) + QStringLiteral(" bytes"));
        result.stored_name = from_std(*sink.name);
        result.extension = from_std(container::lower_extension(*sink.name));
    } catch (const std::exception &) {
        sink.drop();
        return general_error();
    }
    return result;
}
