/*
 * Unpacks a self-extracting file: it reads the table of contents, settles the passwords, then
 * writes the entries one by one into the target folder. extract_all prepares all of this and hands
 * each entry to a Run, which copies a plain file through or deciphers a container. Deciphered
 * bytes pass through PlainSink, which splits off the stored name and sends the rest to an
 * OutputFile. That file gets its name only at commit, so an early return leaves nothing under the
 * entry's name. A wrong password for the archive stops the run before any output is created, while
 * a failing entry is counted and the loop goes on.
 */
#include "extractor.h"

#include "output_file.h"
#include "password_input.h"
#include "sfx_reader.h"

#include "cipher/CXcrypt.h"
#include "cipher/CXsha1.h"
#include "engine/container/container_crypt.h"
#include "engine/container/container_format.h"
#include "engine/container/container_io.h"
#include "engine/container/sfx_layout.h"

#include <exception>
#include <optional>

namespace kesta {

namespace {

// The password signature: SHA-1 of the password's bytes, upper-case hex.
std::string signature_of(const std::string &password) { return container::sha1_hex(password); }

// Asked twice for each entry, in the header pass and in the extraction loop of extract_all. Both
// must get the same answer, because headers[i] is filled only for names that pass here.
bool ends_with_mvn(const std::string &name)
{
    return container::lower_extension(name) == ".mvn";
}

// The name an entry is written under: the part after its last "/" or "\"
// (as decryption and the archive reader take it), never "", "." or "..",
// never with a zero byte.
std::optional<std::string> entry_output_name(const std::string &stored)
{
    return container::output_file_name(container::stored_name_to_utf8(stored));
}

// Printable form of a stored name for the report lines.
std::string shown(const std::string &stored)
{
    // Control bytes would break the one-line-per-file report or act on the terminal, so "a",
    // newline, "b.txt" prints as "a?b.txt". The cast to unsigned matters: where char is signed,
    // UTF-8 bytes from 0x80 up would be negative and be replaced too.
    std::string s = container::stored_name_to_utf8(stored);
    for (char &c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return s.empty() ? std::string("(no name)") : s;
}

// Receives the deciphered payload: the stored name's length and bytes, then
// the file, which goes to the output (and into the record's digest).
class PlainSink : public TCX_stream {
public:
    // With digest false the SHA-1 is never initialised, so record() may be called only on a sink
    // built with digest true.
    PlainSink(OutputFile &output, std::int64_t payload_size, bool digest)
        : output_(output), payload_size_(payload_size), digest_(digest)
    {
        if (digest_)
            sha1_.Init();
    }

    std::size_t Read(void *, std::size_t) override { throw ECX_stream("write-only"); }
    // Pieces may be cut anywhere, so progress is kept in prefix_ and name_ between calls. With a
    // name of 5 bytes, a first piece of 7 bytes fills the 4-byte length and 3 bytes of the name;
    // the next piece gives 2 more, and what follows is file content.
    void Write(const void *Buffer, std::size_t Count) override
    {
        const auto *p = static_cast<const unsigned char *>(Buffer);
        while (Count > 0 && !name_done()) {
            if (prefix_.size() < 4) {
                prefix_.push_back(static_cast<char>(*p++));
                --Count;
                if (prefix_.size() == 4) {
                    name_length_ = container::get_le32(
                        reinterpret_cast<const unsigned char *>(prefix_.data()));
                    // Checked as soon as the fourth byte is in, before name_length_ is cast to
                    // std::size_t below, where a negative value would become a huge count.
                    if (!container::stored_name_length_ok(name_length_, payload_size_))
                        throw ECX_stream("the stored name's length is damaged");
                }
                continue;
            }
            const std::size_t take =
                std::min<std::size_t>(Count, std::size_t(name_length_) - name_.size());
            name_.append(reinterpret_cast<const char *>(p), take);
            p += take;
            Count -= take;
        }
        if (Count == 0)
            return;
        // Only file content is hashed; the length and the name stay out of the record.
        if (digest_)
            sha1_.UpdateBuffer(p, Count);
        output_.Write(p, Count);
        position_ += Count;
    }
    // Answers position queries only. The position counts the length bytes and the name as well as
    // the content, so it matches the payload consumed and not the size of the output file.
    std::uint64_t Seek(std::int64_t Offset, TCX_seekorigin Origin) override
    {
        if (Offset == 0 && Origin != TCX_seekorigin::soBeginning)
            return total();
        throw ECX_stream("cannot seek");
    }
    std::uint64_t Size() override { return total(); }
    void SetSize(std::uint64_t) override { throw ECX_stream("cannot resize"); }

    bool name_done() const { return prefix_.size() == 4 && name_.size() == std::size_t(name_length_); }
    const std::string &stored_name() const { return name_; }
    // Finishes the running digest, so it is called once, after the last Write.
    std::string record()
    {
        sha1_digest d{};
        sha1_.FinishDigest(d.data());
        return container::digest_hex(d.data(), d.size());
    }

private:
    std::uint64_t total() const { return prefix_.size() + name_.size() + position_; }

    OutputFile &output_;
    std::int64_t payload_size_;
    bool digest_;
    TCX_sha1 sha1_;
    std::string prefix_;
    std::int32_t name_length_ = 0;
    std::string name_;
    std::uint64_t position_ = 0;
};

// State shared by the extraction of all entries. The descriptor and ops are borrowed: extract_all
// keeps the file open for as long as the Run is used. Each return path of the two extract methods
// adds one to either extracted or failed, which the summary and the exit code rely on.
struct Run {
    int fd = -1;
    std::string folder;
    std::FILE *out = nullptr;
    platform::OutputFileOps *ops = nullptr;
    int extracted = 0;
    int failed = 0;

    void fail(const std::string &name, const std::string &why)
    {
        std::fprintf(out, "FAILED    %s: %s\n", shown(name).c_str(), why.c_str());
        ++failed;
    }

    void extract_plain(const SfxEntry &entry)
    {
        // The name is known up front here, so a bad one is refused before a temporary file is
        // created.
        const auto name = entry_output_name(entry.name);
        if (!name) {
            fail(entry.name, "the name is not a plain file name; not written");
            return;
        }
        OutputFile output(ops);
        if (const platform::Status created = output.create(folder); !created) {
            fail(entry.name, created.error());
            return;
        }
        try {
            container::FdReader in(fd, std::int64_t(entry.offset), std::int64_t(entry.size));
            // A short copy raises no error by itself, so it is turned into one here and takes the
            // same path as a read or write error. Returning then destroys output, which discards
            // the partial file.
            if (output.CopyFrom(in, entry.size) != entry.size)
                throw ECX_stream("the file ends early");
        } catch (const std::exception &e) {
            fail(entry.name, e.what());
            return;
        }
        if (const platform::Status committed = output.commit(*name); !committed) {
            fail(entry.name, committed.error());
            return;
        }
        std::fprintf(out, "extracted %s (%llu bytes)\n", shown(*name).c_str(),
                     static_cast<unsigned long long>(entry.size));
        ++extracted;
    }

    void extract_container(const SfxEntry &entry, const container::Header &header,
                           const std::string &password)
    {
        // Checked for each container, since extract_all compares the password only with the first
        // readable header. A container made with a different password fails alone, and the others
        // still come out.
        if (!container::signature_matches(password, header.signature)) {
            fail(entry.name, "it needs another password; not decrypted");
            return;
        }
        if (!container::cipher_code_known(header.cipher_code)) {
            fail(entry.name, "unknown cipher " + std::to_string(header.cipher_code));
            return;
        }
        OutputFile output(ops);
        if (const platform::Status created = output.create(folder); !created) {
            fail(entry.name, created.error());
            return;
        }
        const std::int64_t payload_size = header.payload_size();
        PlainSink sink(output, payload_size, header.has_record);
        try {
            // payload_offset counts from the start of the container, so the entry's own offset is
            // added: an entry at 1000 with a payload offset of 60 is read from 1060.
            container::FdReader in(fd, std::int64_t(entry.offset) + header.payload_offset,
                                   payload_size);
            const std::uint64_t done = container::decrypt_payload(
                header.cipher_code, password, in, sink, std::uint64_t(payload_size));
            // The length alone is not enough: a payload that ends inside the stored name can be
            // deciphered in full and still hold no file.
            if (done != std::uint64_t(payload_size) || !sink.name_done())
                throw ECX_stream("the encrypted file is damaged");
        } catch (const std::exception &e) {
            fail(entry.name, std::string("cannot decrypt: ") + e.what());
            return;
        }
        // The output name comes from inside the payload and is known only now, so it is checked
        // after deciphering. The entry's own name serves for the report lines only.
        const auto name =
            container::output_file_name(container::stored_name_to_utf8(sink.stored_name()));
        if (!name) {
            fail(entry.name, "the stored name is not a plain file name; not written");
            return;
        }
        // Must come before commit: on a mismatch the return discards the file while it still has
        // no name.
        if (header.has_record && sink.record() != header.record) {
            fail(entry.name, "the integrity record does not match the decrypted file; not written");
            return;
        }
        if (const platform::Status committed = output.commit(*name); !committed) {
            fail(entry.name, shown(*name) + ": " + committed.error());
            return;
        }
        // written() counts content without the name prefix: a payload of 109 bytes with a 5-byte
        // name reports 100. It is still valid here because a successful commit leaves the count
        // alone.
        std::fprintf(out, "decrypted %s -> %s (%llu bytes)%s\n", shown(entry.name).c_str(),
                     shown(*name).c_str(), static_cast<unsigned long long>(output.written()),
                     header.has_record ? ", integrity record checked" : "");
        ++extracted;
    }
};

// The password of a file built without protection: the setting is one
// ASCII digit, so any digit whose signature matches is the one it used.
std::optional<std::string> built_in_password(const std::string &signature)
{
    // The loop below covers all ten digits, this one included; trying it first only saves hashing.
    // No match means that the signature belongs to no single digit, which the caller reports as
    // damage.
    std::string candidate(1, sfx_layout::default_password_digit);
    if (signature_of(candidate) == signature)
        return candidate;
    for (char d = '0'; d <= '9'; ++d) {
        candidate.assign(1, d);
        if (signature_of(candidate) == signature)
            return candidate;
    }
    return std::nullopt;
}

}  // namespace

int extract_all(const std::string &self_path, const std::string &shown_name,
                const std::string &target_folder, std::FILE *out, std::FILE *err,
                platform::OutputFileOps *ops)
{
    SfxContents contents;
    std::unique_ptr<TCX_filestream> file;
    try {
        // Must stay open until the last entry is done, because Run reads through this stream's
        // handle.
        file = std::make_unique<TCX_filestream>(self_path, TCX_filemode::OpenRead);
        if (const platform::Status read = read_sfx_contents(*file, contents); !read) {
            std::fprintf(err, "kesta: %s: %s\n", shown_name.c_str(), read.error().c_str());
            return exit_failed;
        }
    } catch (const std::exception &e) {
        std::fprintf(err, "kesta: cannot read %s: %s\n", shown_name.c_str(), e.what());
        return exit_failed;
    }

    // Containers: their headers are read and every password is settled
    // before anything is written.
    const bool with_containers = contents.has_encrypted == 1;
    // Runs parallel to contents.entries. An empty slot for a container name means an unreadable
    // header, and the extraction loop reports that as a failure of this entry alone.
    std::vector<std::optional<container::Header>> headers(contents.entries.size());
    std::string container_signature;
    if (with_containers) {
        for (std::size_t i = 0; i < contents.entries.size(); ++i) {
            const SfxEntry &e = contents.entries[i];
            if (!ends_with_mvn(e.name))
                continue;
            container::Header h;
            if (container::read_header_at(file->Handle(), std::int64_t(e.offset),
                                          std::int64_t(e.size), h)
                == container::header_ok) {
                // The first readable header decides whether a second password is asked for.
                if (container_signature.empty())
                    container_signature = h.signature;
                headers[i] = h;
            }
        }
    }

    std::string password;
    if (contents.is_protected == 0) {
        const auto p = built_in_password(contents.signature);
        if (!p) {
            std::fprintf(err, "kesta: %s: the file is damaged (password signature)\n",
                         shown_name.c_str());
            return exit_failed;
        }
        password = *p;
    } else {
        auto typed = read_password("Password: ");
        if (!typed || signature_of(*typed) != contents.signature) {
            if (typed)
                clear_secret(*typed);
            std::fprintf(err, "kesta: wrong password; nothing was extracted\n");
            return exit_failed;
        }
        password = std::move(*typed);
        clear_secret(*typed);
    }

    // Starts as the archive password, so no second prompt appears when the containers use the same
    // one. An archive without protection has a one-digit password here, so containers made with
    // any other password lead to the prompt.
    std::string container_password = password;
    if (!container_signature.empty() && signature_of(password) != container_signature) {
        auto typed = read_password("Password of the encrypted files: ");
        if (!typed || signature_of(*typed) != container_signature) {
            if (typed)
                clear_secret(*typed);
            clear_secret(password);
            clear_secret(container_password);
            std::fprintf(err, "kesta: wrong password for the encrypted files; nothing was extracted\n");
            return exit_failed;
        }
        // The copy is cleared first: a move would hand its buffer on uncleared.
        clear_secret(container_password);
        container_password = std::move(*typed);
        clear_secret(*typed);
    }

    Run run;
    run.fd = file->Handle();
    run.folder = target_folder;
    run.out = out;
    run.ops = ops;
    std::fprintf(out, "Extracting into %s\n", target_folder.c_str());
    for (std::size_t i = 0; i < contents.entries.size(); ++i) {
        const SfxEntry &entry = contents.entries[i];
        if (with_containers && ends_with_mvn(entry.name)) {
            if (!headers[i])
                run.fail(entry.name, "the encrypted file's header is damaged");
            else
                run.extract_container(entry, *headers[i], container_password);
        } else {
            // Also taken by names ending in ".mvn" when the archive is not marked as holding
            // encrypted files; they are copied out unchanged.
            run.extract_plain(entry);
        }
        // Shows progress per file even when out is buffered, as with a pipe.
        std::fflush(out);
    }
    clear_secret(password);
    clear_secret(container_password);

    std::fprintf(out, "%d of %zu files extracted", run.extracted, contents.entries.size());
    if (run.failed > 0)
        std::fprintf(out, ", %d failed", run.failed);
    std::fprintf(out, ".\n");
    std::fflush(out);
    // One failed entry is enough for exit_failed: with 5 entries and 1 failure the summary reads
    // "4 of 5 files extracted, 1 failed."
    return run.failed == 0 ? exit_ok : exit_failed;
}

}  // namespace kesta
