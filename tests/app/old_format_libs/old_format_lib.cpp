// Stand-ins for the older-format library, built three ways: the export
// returns 0 (OLD_FORMAT_OK), returns 7 (OLD_FORMAT_FAILS), or is missing
// (OLD_FORMAT_NOEXPORT). The log it writes tells what it was given.

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#if !defined(OLD_FORMAT_NOEXPORT)
namespace {

const char kExpectedPassword[] = "p\xc3\xa4ss w\xc3\xb6rd-\xe2\x82\xac";  // "päss wörd-€" in UTF-8

bool is_empty_file(const char *path)
{
    struct stat st {};
    return path != nullptr && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

int write_log(const char *file, const char *password, const char *work1, const char *work2, const char *log,
              int result)
{
    std::FILE *f = std::fopen(log, "wb");
    if (f == nullptr)
        return 99;
    std::fprintf(f, "file=%s\npassword=%s\nwork files=%s\nresult=%d\n", file,
                 std::strcmp(password, kExpectedPassword) == 0 ? "as expected" : "other",
                 is_empty_file(work1) && is_empty_file(work2) && std::strcmp(work1, work2) != 0 ? "ready" : "missing",
                 result);
    return std::fclose(f) == 0 ? result : 98;
}

}  // namespace
#endif

#if defined(OLD_FORMAT_NOEXPORT)
extern "C" __attribute__((visibility("default"))) int some_other_function()
{
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) int
export_compatibility_decryption(const char *file, const char *password, const char *work1, const char *work2,
                                const char *log)
{
#if defined(OLD_FORMAT_OK)
    return write_log(file, password, work1, work2, log, 0);
#else
    return write_log(file, password, work1, work2, log, 7);
#endif
}
#endif
