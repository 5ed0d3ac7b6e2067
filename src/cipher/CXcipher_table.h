#pragma once
// The ciphers the program offers: one row per cipher. The container, the
// options window, the browser's information box and the program read this
// table; a new cipher is one row here plus its own files.

#include <cstdint>
#include <memory>
#include <span>

class TCX_cipher;

namespace cipher {

struct CipherRow {
    int code;                // stored in container headers and in the settings
    std::int32_t id;         // the class's algorithm_id
    const char *name;        // the class's algorithm_name, as the information box shows it
    const char *caption;     // its choice in the options window
    const char *control;     // the object name of that choice
    const char *help_name;   // how the help text of the choice names it
    std::unique_ptr<TCX_cipher> (*make)();  // a new, unkeyed instance
};

// Every row, in the order the options window lists them.
std::span<const CipherRow> cipher_table();

// The row of code, or nullptr when no cipher has that code.
const CipherRow *cipher_row(int code);

}  // namespace cipher
