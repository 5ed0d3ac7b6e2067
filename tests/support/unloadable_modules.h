#pragma once

// The ways a module of the program's own can fail to load, for the tests of
// its loaders: a file that stands where the module would, and a part of the
// error the loader must give.

#include "support/test_dirs.h"

#include <QString>

#include <vector>

namespace test_support {

struct UnloadableModule {
    const char *what;
    QString file;
    QString error_holds;
};

// In dir: the module named name missing, a file of that name that is not a
// library, and a library without the entry.
inline std::vector<UnloadableModule> unloadable_modules(const ScratchDir &dir, const QString &name,
                                                        const QString &entry)
{
    const QString not_a_library = dir.write(name, "not a library");
    return {
        {"missing", dir.file("missing/" + name), "missing/" + name},
        {"not a library", not_a_library, not_a_library},
        {"a library without the entry", "/usr/lib/x86_64-linux-gnu/libz.so.1", entry},
    };
}

}  // namespace test_support
