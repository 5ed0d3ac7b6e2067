/*
 * Decrypts one container on the worker's thread and turns the outcome into a single result code.
 * execute() runs decrypt_file(), which checks header and password through read_header(), streams
 * the payload into an output sink, commits it, compares the integrity record and only then may
 * wipe the container. The outcome travels in result_, output_name_ and cause_, from which the
 * terminate callback builds the result line.
 */
#include "engine/thread_decrypt.h"

#include "engine/container/container_crypt.h"
#include "engine/container/container_io.h"
#include "engine/decrypted_output.h"
#include "engine/engine_paths.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"


using engine::from_std;
using engine::native_path;

TDecrypt_thr::TDecrypt_thr(const QString &file_name, const QString &input,
                           const QString &output_name, const engine::PasswordBytes &password,
                           bool wipe_source, bool report, int wipe_passes)
    : FileWorker(file_name, input, output_name, password, wipe_passes, report,
                 QStringLiteral("Decrypting. File: "), QStringLiteral("[D]"),
                 QStringLiteral("Wiping file")),
      wipe_source_(wipe_source)
{
    // The callback reads the members when it runs, not now, so the line shows the final code,
    // output name and cause.
    set_on_terminate([this] { finish(result_line(result_, name_, output_name_, cause_)); });
}

// Opens the container on its own descriptor, parses the header, then tests the password against
// the header's signature. The password is judged only after the format has passed, so a damaged
// header is not reported as a wrong password.
int TDecrypt_thr::read_header(const QString &path, container::Header &header)
{
    const std::string native = native_path(path);
    container::File file = container::File::open_read(native);
    std::int64_t size = -1;
    if (!file.is_open() || !file.is_regular() || !file.size(size))
        return container::header_cannot_open;
    // Stored before parsing, so the size is known even when the header turns out to be bad.
    size_ = size;
    const int result = container::read_header_at(file.fd(), 0, size, header);
    if (result != container::header_ok)
        return result;
    if (!container::signature_matches(password_.view(), header.signature))
        return container::header_wrong_password;
    return container::header_ok;
}

void TDecrypt_thr::execute()
{
    set_status(QStringLiteral("Thread <") + name_ + QStringLiteral("> Started."));
    decrypt_file();
    // Must follow decrypt_file(), which reads the password through views up to the end of the
    // pass.
    password_.clear();
    set_status(QStringLiteral("Cleaning up."));
    set_status(QStringLiteral("="));
    set_status(QStringLiteral("Thread <") + name_ + QStringLiteral("> Ended."));
}

// Each failure sets result_. The success path assigns nothing, so result_ keeps the value it had
// on entry.
void TDecrypt_thr::decrypt_file()
{
    container::Header header;
    // Only a wrong password and format errors leave right away. An unopened container goes on to
    // the second open below, where read still differs from header_ok and gives decrypt_cannot_read
    // even if that open succeeds.
    const int read = read_header(input_, header);
    if (read == container::header_wrong_password) {
        emit decryption_failed();
        result_ = decrypt_wrong_password;
        return;
    }
    if (read == container::header_too_short || read == container::header_format_error) {
        emit decryption_failed();
        result_ = decrypt_bad_format;
        return;
    }
    try {
        set_status(QStringLiteral("Reading file: ") + input_);
        container::File in = container::File::open_read(native_path(input_));
        if (!in.is_open() || read != container::header_ok) {
            set_status(QStringLiteral("Error. Could not read file: ") + input_);
            result_ = decrypt_cannot_read;
            return;
        }
        // The container is wiped below only while its name still leads to
        // the file read here, unchanged.
        const container::FileState container_state = container::state_of(in.fd());
        set_status(QStringLiteral("Decrypting file now."));
        // Checked before the sink is built, so an unknown cipher never reaches the output stage.
        if (!container::cipher_code_known(header.cipher_code)) {
            set_status(QStringLiteral("Cipher code not recognized."));
            result_ = decrypt_unknown_cipher;
            return;
        }
        engine::DecryptedFileSink sink(input_, in.fd(), output_name_,
                                       [this](const QString &text) { set_status(text); }, true, output_ops_);
        sink.add_flush_time_to(pass_times_);
        container::DecryptPass pass;
        try {
            pass = container::decrypt_pass(header.cipher_code, password_.view(), in.fd(),
                                           header.payload_offset, header.payload_size(), sink,
                                           header.has_record, pass_times_);
        } catch (const container::ReadError &e) {
            set_status(QStringLiteral("Error. Could not read file: ") + input_ + QStringLiteral(" (")
                       + from_std(e.what()) + QLatin1Char(')'));
            result_ = decrypt_cannot_read;
            emit decryption_failed();
            return;
        } catch (const container::WriteError &) {
            // Handed to the outer handler, so a failed write ends as decrypt_cannot_write with its
            // cause and not as decrypt_failed.
            throw;
        } catch (const std::exception &) {
            set_status(QStringLiteral("Error. Could not decrypt: ") + input_);
            result_ = decrypt_failed;
            return;
        }
        // This throw stands outside the inner try, so the ReadError handler above does not take
        // it; it is left to the outer handlers.
        if (pass.end == container::DecryptEnd::bad_name_length)
            throw container::ReadError("the stored name's length is damaged");
        // The sink turned the output down without an exception, so its name and reason are copied
        // for the result line before the sink goes away.
        if (pass.end == container::DecryptEnd::declined) {
            output_name_ = sink.output();
            cause_ = sink.error();
            result_ = decrypt_cannot_write;
            return;
        }
        // The commit comes before the record check: a mismatch is reported for an output already
        // committed. The name is read again afterwards so that the result line shows the one the
        // sink ended up with.
        sink.commit();
        output_name_ = sink.output();
        (void)in.close();  // read only: nothing of ours is lost

        // A local copy, so that a mismatch can call off the wipe without changing the caller's
        // setting.
        bool wipe_source = wipe_source_;
        if (header.has_record) {
            set_status(QStringLiteral("Checking Integrity Record."));
            if (pass.record != header.record) {
                wipe_source = false;
                set_status(QStringLiteral("ERROR. Integrity Record does not match resulting file."));
                result_ = decrypt_record_mismatch;
            }
        }
        // A mismatch has cleared wipe_source, so decrypt_record_mismatch cannot be overwritten
        // here. A failed wipe gives the positive code 1, a warning, since the output is complete.
        if (wipe_source && wipe_unchanged(input_, container_state) != 0) {
            result_ = decrypt_container_not_wiped;
            set_status(QStringLiteral("Error while wiping the file."));
        }
    } catch (const container::WriteError &e) {
        cause_ = engine::system_cause(e.what());
        set_status(QStringLiteral("Error writing to file: ") + output_name_ + QStringLiteral(" (") + cause_
                   + QLatin1Char(')'));
        result_ = decrypt_cannot_write;
    } catch (const std::exception &) {
        set_status(QStringLiteral("General Error Decrypting file: ") + input_);
        result_ = decrypt_general_error;
    }
}

// The first letter gives the kind of line: O for success, W for a warning, E for an error. Code -1
// with name a.mvn gives "Ea.mvn Wrong password. Code (-1)".
QString TDecrypt_thr::result_line(int code, const QString &name, const QString &output_name,
                                  const QString &cause)
{
    const QString c = QString::number(code);
    auto line = [&](const char *text) {
        return QStringLiteral("E") + name + QLatin1Char(' ') + QLatin1String(text)
               + QStringLiteral(". Code (") + c + QStringLiteral(")");
    };
    switch (code) {
    case decrypt_ok:
        return QStringLiteral("O<") + name + QStringLiteral("> Decrypted to: <")
               + utilities::file_name_part(output_name) + QStringLiteral(">");
    case decrypt_container_not_wiped:
        return QStringLiteral("W") + name + QStringLiteral(" Warning. Could not wipe temp file. Code (") + c
               + QStringLiteral(")");
    case decrypt_wrong_password: return line("Wrong password");
    case decrypt_cannot_read: return line("Could not read file");
    case decrypt_failed: return line("Could not Decrypt");
    case decrypt_cannot_write:
        return QStringLiteral("E") + name + QLatin1Char(' ')
               + engine::with_cause(QStringLiteral("Could not write output file"), cause)
               + QStringLiteral(". Code (") + c + QLatin1Char(')');
    case decrypt_bad_format: return line("The file format is not valid");
    case decrypt_unknown_cipher:
        return QStringLiteral("E") + name + QStringLiteral(" Cipher code was not recognized (") + c
               + QStringLiteral(")");
    case decrypt_record_mismatch: return line("Integrity Record does not match the resulting file");
    case decrypt_general_error: return line("General error during decryption");
    // A code outside the enum loses the name: -7 gives "EError. Decryption. Code:-7".
    default:
        return QStringLiteral("EError. Decryption. Code:") + c;
    }
}
