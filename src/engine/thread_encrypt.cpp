/*
 * Encrypts one file into a new container on the worker's thread. encrypt_file() opens the source,
 * writes a header with room for the integrity record, streams the source through the cipher, fills
 * in the record, commits the container and only then may wipe the source. Errors after the source
 * is open are thrown and become encrypt_general_error in the handlers at the end. result_,
 * output_name_ and cause_ carry the outcome to the terminate callback, which builds the result
 * line.
 */
#include "engine/thread_encrypt.h"

#include "engine/container/container_crypt.h"
#include "engine/container/container_format.h"
#include "engine/container/container_io.h"
#include "engine/container/container_pass.h"
#include "engine/engine_paths.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

#include <QFileInfo>

#include <fcntl.h>

using engine::from_std;
using engine::native_path;

// The hash argument is accepted but left unnamed, so its value has no effect.
TEncrypt_thr::TEncrypt_thr(const QString &file_name, const QString &input,
                           const QString &output_name, const engine::PasswordBytes &password,
                           int cipher, bool make_record, int wipe_passes, int /*hash*/,
                           bool report, bool delete_source)
    : FileWorker(file_name, input, output_name, password, wipe_passes, report,
                 QStringLiteral("Encrypting. File: "), QStringLiteral("[E]"),
                 QStringLiteral("Wiping file.")),
      cipher_(cipher),
      make_record_(make_record),
      delete_source_(delete_source)
{
    // Evaluated when the callback runs, so it sees the name and code that encrypt_file() settled
    // on.
    set_on_terminate([this] { finish(result_line(result_, name_, output_name_, cause_)); });
}

void TEncrypt_thr::execute()
{
    set_status(QStringLiteral("Thread <") + name_ + QStringLiteral("> Started."));
    encrypt_file();
    // Must come after encrypt_file(), which uses the password for both the header's signature and
    // the cipher pass.
    password_.clear();
    set_status(QStringLiteral("Cleaning up."));
    set_status(QStringLiteral("Thread <") + name_ + QStringLiteral("> Ended."));
    set_status(QStringLiteral("="));
}

void TEncrypt_thr::encrypt_file()
{
    // Tested before a file is opened, so an unknown code leaves nothing on disk. It sets only the
    // result code; encryption_failed is not emitted.
    if (!container::cipher_code_known(cipher_)) {
        set_status(QStringLiteral("Cipher code not recognized."));
        result_ = encrypt_unknown_cipher;
        return;
    }
    try {
        set_status(QStringLiteral("Encryption started for file: ") + input_);
        // The record is made in the same pass as the container: the source
        // is read once.
        if (make_record_)
            set_status(QStringLiteral("Creating integrity record."));

        // Only a regular file is encrypted; a symbolic link is not followed.
        container::File in(::open(native_path(input_).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in.is_open() || !in.is_regular()) {
            // With a record requested, an unreadable source is reported as the missing record
            // (-10) and not as encrypt_cannot_open (-1).
            if (make_record_) {
                result_ = encrypt_no_record;
                return;
            }
            set_status(QStringLiteral("Error. Could not open file: ") + input_);
            result_ = encrypt_cannot_open;
            return;
        }
        // Set early; the failures below overwrite it.
        result_ = encrypt_ok;
        // The source is wiped below only while its name still leads to the
        // file read here, unchanged.
        const container::FileState source_state = container::state_of(in.fd());
        // Without a known state there is neither a size for the pass nor a basis for the later
        // wipe. The throw ends as a general error with an empty cause.
        if (!source_state.known)
            throw container::ReadError("the source cannot be examined");
        const std::int64_t size = source_state.size;
        size_ = size;

        // Input /d/a.txt without a name gives /d/a.txt.mvn. A given name is appended to the
        // input's folder as it stands, with no suffix added.
        const bool named = !output_name_.isEmpty();
        output_name_ = named ? utilities::folder_part(input_) + output_name_ : input_ + QStringLiteral(".mvn");
        set_status(QStringLiteral("Reading file: ") + input_);

        // An existing file of the container's name is kept: the container
        // takes the first free numbered name.
        container::AtomicOutput out(output_ops_);
        if (const platform::Status opened = out.open(native_path(output_name_), container::Placement::keep_others);
            !opened)
            throw container::WriteError(opened.error());
        // The target can differ from the name asked for, since a taken name leads to a numbered
        // one.
        output_name_ = engine::from_native(out.target());
        // The record's place is filled once the pass has read the source.
        const std::string record_place(container::record_length, '0');
        // The header has its full length from the start, so the record can later be put in place
        // without moving the payload.
        const std::string header = container::make_header_bytes(
            cipher_, make_record_, container::sha1_hex(password_.view()),
            make_record_ ? std::string_view(record_place) : container::record_filler);
        // Written in two parts only so that the signature's status line falls between them.
        out.stream().Write(header.data(), 6);
        set_status(QStringLiteral("Writing Signature to file."));
        out.stream().Write(header.data() + 6, header.size() - 6);
        // The pass writes through the descriptor, not this stream, so header bytes still buffered
        // here must reach the file first or they would land out of order.
        out.stream().flush();
        set_status(QStringLiteral("Encypting the file now."));

        // The stored name keeps its case.
        const std::string stored = native_path(utilities::file_name_part(input_));
        container::FdSink sink(out.fd());
        const std::string record = container::encrypt_pass(cipher_, password_.view(), stored, in.fd(),
                                                           size, sink, make_record_, pass_times_);
        // The record is known only once the whole source has been read, so it replaces the zeros
        // now, before the commit.
        if (make_record_)
            container::write_record_at(out.fd(), record);
        // The name counts in bytes of its native form: a.txt with a 1000-byte source gives
        // written_overhead + 1005.
        const std::int64_t expected =
            container::written_overhead + std::int64_t(stored.size()) + size;
        out.add_flush_time_to(pass_times_);
        // The source must still be open here, because its permission bits are read from the
        // descriptor; hence the close comes after.
        if (const platform::Status committed = out.commit(expected, container::permission_bits(in.fd()));
            !committed)
            throw container::WriteError(committed.error());
        output_name_ = engine::from_native(out.target());
        (void)in.close();  // read only: nothing of ours is lost
        set_status(QStringLiteral("Saved to file: ") + output_name_);

        // Reached only after a successful commit, as a failed one throws. The source is therefore
        // not touched while the container is incomplete.
        if (delete_source_ && wipe_unchanged(input_, source_state) < 0) {
            set_status(QStringLiteral("Could NOT wipe file:") + input_);
            result_ = encrypt_source_not_wiped;
        }
        set_status(QStringLiteral("Finished Encryption of file."));
    } catch (const container::WriteError &e) {
        cause_ = engine::system_cause(e.what());
        emit encryption_failed(cause_);
        result_ = encrypt_general_error;
        set_status(QStringLiteral("Error. Could not encrypt file: ") + input_ + QStringLiteral(" (") + cause_
                   + QLatin1Char(')'));
    } catch (const std::exception &) {
        emit encryption_failed(QString());
        result_ = encrypt_general_error;
        set_status(QStringLiteral("Error. Could not encrypt file: ") + input_);
    }
}

// The first letter marks success (O), warning (W) or error (E). Code 0 with name a.txt and output
// /d/a.txt.mvn gives "O<a.txt> Encrypted to: <a.txt.mvn>".
QString TEncrypt_thr::result_line(int code, const QString &name, const QString &output_name,
                                  const QString &cause)
{
    const QString c = QString::number(code);
    switch (code) {
    case encrypt_ok:
        return QStringLiteral("O<") + name + QStringLiteral("> Encrypted to: <")
               + utilities::file_name_part(output_name) + QStringLiteral(">");
    case encrypt_source_not_wiped:
        return QStringLiteral("W") + name + QStringLiteral(" Warning. Could finalize. Code (") + c + QStringLiteral(")");
    case encrypt_cannot_open:
        return QStringLiteral("E") + name + QStringLiteral(" Error. Could not open file. Code (") + c + QStringLiteral(")");
    case encrypt_no_temp_file:
        return QStringLiteral("E") + name + QStringLiteral(" Error. Could not create temp file. Code (") + c + QStringLiteral(")");
    case encrypt_no_record:
        return QStringLiteral("E") + name + QStringLiteral(" Error. Could create integrity record. Code (") + c + QStringLiteral(")");
    case encrypt_unknown_cipher:
        return QStringLiteral("E") + name + QStringLiteral(" Error. Cipher code not recognized. (") + c + QStringLiteral(")");
    case encrypt_general_error:
        // Only the write error handler fills cause, so an empty one selects the general wording
        // below.
        if (!cause.isEmpty())
            return QStringLiteral("E") + name + QStringLiteral(" Error. Could not write the container: ") + cause
                   + QStringLiteral(". Code (") + c + QStringLiteral(")");
        return QStringLiteral("E") + name + QStringLiteral(" Error. General error during Encryption. Code (") + c + QStringLiteral(")");
    default:
        return QStringLiteral("EError. Code:") + c;
    }
}
