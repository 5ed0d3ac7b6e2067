// kesta: the extractor at the front of every self-extracting file. Running
// the file runs this program, which reads the data behind itself.
//
//   <file> [target folder]      (default: the folder the file lies in)

#include "extractor.h"

#include "platform/plain/path_parts.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {

std::string folder_path(const char *path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path, resolved))
        return {};
    struct stat st {};
    if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    std::string folder(resolved);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [target folder]\n", argv[0]);
        return kesta::exit_usage;
    }
    char self[PATH_MAX];
    if (!::realpath("/proc/self/exe", self)) {
        std::perror("kesta: cannot find its own file");
        return kesta::exit_failed;
    }
    std::string target;
    if (argc == 2) {
        target = folder_path(argv[1]);
        if (target.empty()) {
            std::fprintf(stderr, "kesta: %s is not a folder\n", argv[1]);
            return kesta::exit_usage;
        }
    } else {
        target = folder_path(platform::folder_of(self).c_str());
    }
    // The link opens the very file that runs, even when it was renamed since.
    return kesta::extract_all("/proc/self/exe", self, target, stdout, stderr);
}
