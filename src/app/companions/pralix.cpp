// The older-format decryption library. The algorithm of that format is not
// available to this build, so every call writes its log and reports failure.

#include <cstdio>
#include <cstring>

namespace {

bool write_log(const char *log_file, const char *encrypted_file)
{
    if (log_file == nullptr || *log_file == '\0')
        return false;
    std::FILE *f = std::fopen(log_file, "wb");
    if (f == nullptr)
        return false;
    const char *name = encrypted_file != nullptr ? encrypted_file : "";
    const int written = std::fprintf(f,
                                     "Compatibility decryption log.\n"
                                     "File: %s\n"
                                     "Result: not decrypted.\n"
                                     "This build cannot decrypt files of the older format.\n"
                                     "The file was left unchanged.\n",
                                     name);
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    return written > 0 && flushed && closed;
}

}  // namespace

// Arguments: the encrypted file, the password, two work file names and the
// log file name. The password is not used and never written anywhere.
// Returns 0 on success; this build always returns non-zero (1 after the log
// was written, 2 when the log could not be written).
extern "C" __attribute__((visibility("default"))) int
export_compatibility_decryption(const char *encrypted_file, const char * /*password*/,
                                const char * /*work_file_1*/, const char * /*work_file_2*/,
                                const char *log_file)
{
    return write_log(log_file, encrypted_file) ? 1 : 2;
}
