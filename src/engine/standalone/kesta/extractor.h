#pragma once

// Extracts the files a self-extracting file carries.

#include <cstdio>
#include <string>

namespace platform {
class OutputFileOps;
}

namespace kesta {

// Exit codes.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failed = 1;   // a file failed, a wrong password, a damaged file
inline constexpr int exit_usage = 2;

// Reads the self-extracting file self_path (named shown_name in messages)
// and writes its files into
// target_folder (ending with "/"). Plain files come out as they are;
// containers are decrypted. One line per file and a summary go to out,
// errors that stop everything to err. Never replaces an existing file.
// The outputs go through ops (not owned; none: the real file operations,
// listing nothing).
int extract_all(const std::string &self_path, const std::string &shown_name,
                const std::string &target_folder, std::FILE *out, std::FILE *err,
                platform::OutputFileOps *ops = nullptr);

}  // namespace kesta
