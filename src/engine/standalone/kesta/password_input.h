#pragma once

// Asks for a password: on a terminal without echo, otherwise one line of
// standard input.

#include <optional>
#include <string>

namespace kesta {

// Shows prompt on standard error and reads one line (without its line
// break). nullopt when the input ends before anything was read.
std::optional<std::string> read_password(const std::string &prompt);

// Overwrites the text's bytes before it is released.
void clear_secret(std::string &text);

}  // namespace kesta
