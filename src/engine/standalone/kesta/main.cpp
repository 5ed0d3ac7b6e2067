// kesta: the extractor at the front of every self-extracting file. Running
// the file runs this program, which reads the data behind itself.
//
//   <file> [target folder]      (default: the folder the file lies in)

#include "extractor.h"

#include "platform/plain/output_file.h"
#include "platform/plain/path_parts.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// The list of this user's unfinished parts: $XDG_STATE_HOME (or
// ~/.local/state) + "/kesta/unfinished_outputs"; empty without a home.
std::string leftover_record_base()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    std::string folder;
    if (state != nullptr && state[0] == '/') {
        folder = state;
    } else {
        const char *home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/')
            return {};
        folder = std::string(home) + "/.local/state";
    }
    return folder + "/kesta/unfinished_outputs";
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
    // Parts a killed run left (where the folder had no unnamed files) are
    // wiped; this run lists its own there.
    const std::string record_base = leftover_record_base();
    platform::LeftoverSweep leftovers;
    if (!record_base.empty())
        leftovers = platform::wipe_leftovers(record_base);
    platform::LeftoverRecord record(record_base);
    platform::OutputFileOps outputs(&record);
    // The link opens the very file that runs, even when it was renamed since.
    const int result = kesta::extract_all("/proc/self/exe", self, target, stdout, stderr, &outputs);
    std::vector<std::string> left = leftovers.problems;
    for (const std::string &part : record.unremoved())
        left.push_back("cannot remove " + part);
    for (const std::string &line : left)
        std::fprintf(stderr, "kesta: an unfinished file stays: %s\n", line.c_str());
    return result;
}
