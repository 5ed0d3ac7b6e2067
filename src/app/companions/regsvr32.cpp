// Our "regsvr32": loads a library and calls its register entry
// (DllRegisterServer), or with "/u" its unregister entry
// (DllUnregisterServer). "/s" keeps it silent. Switches may be joined
// ("/u/s") and may start with "-"; any other argument, an absolute path too,
// names the library. Exit codes: 0 done, 1 wrong arguments,
// 3 the library cannot be loaded, 4 it has no such entry, 5 the entry
// reported a failure.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>

namespace {

struct Arguments {
    bool unregister = false;
    bool silent = false;
    std::string library;
    bool ok = true;
};

// "/s", "-u", "/u/s": pairs of a "/" or "-" and one letter. Anything else,
// an absolute path too, is the library.
bool is_switch(const char *arg)
{
    const std::size_t n = std::strlen(arg);
    if (n == 0 || n % 2 != 0)
        return false;
    for (std::size_t i = 0; i < n; i += 2)
        if ((arg[i] != '/' && arg[i] != '-') || !std::isalpha(static_cast<unsigned char>(arg[i + 1])))
            return false;
    return true;
}

Arguments parse(int argc, char **argv)
{
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (is_switch(arg)) {
            for (const char *p = arg + 1; *p != '\0'; p += 2) {
                if (*p == 'u' || *p == 'U')
                    a.unregister = true;
                else if (*p == 's' || *p == 'S')
                    a.silent = true;
                else
                    a.ok = false;
                if (p[1] == '\0')
                    break;
            }
        } else if (a.library.empty()) {
            a.library = arg;
        } else {
            a.ok = false;
        }
    }
    if (a.library.empty())
        a.ok = false;
    return a;
}

}  // namespace

int main(int argc, char **argv)
{
    const Arguments a = parse(argc, argv);
    if (!a.ok) {
        std::fprintf(stderr, "Usage: regsvr32 [/u] [/s] library\n");
        return 1;
    }
    const char *entry = a.unregister ? "DllUnregisterServer" : "DllRegisterServer";
    void *library = ::dlopen(a.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        if (!a.silent)
            std::fprintf(stderr, "The library \"%s\" could not be loaded: %s\n", a.library.c_str(), ::dlerror());
        return 3;
    }
    using Entry = int (*)();
    const auto call = reinterpret_cast<Entry>(::dlsym(library, entry));
    if (call == nullptr) {
        if (!a.silent)
            std::fprintf(stderr, "The library \"%s\" has no entry %s.\n", a.library.c_str(), entry);
        ::dlclose(library);
        return 4;
    }
    const int result = call();
    ::dlclose(library);
    if (result != 0) {
        if (!a.silent)
            std::fprintf(stderr, "%s in \"%s\" failed (0x%08x).\n", entry, a.library.c_str(),
                         static_cast<unsigned>(result));
        return 5;
    }
    if (!a.silent)
        std::printf("%s in \"%s\" succeeded.\n", entry, a.library.c_str());
    return 0;
}
