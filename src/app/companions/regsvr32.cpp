// Our "regsvr32": loads a library and calls its register entry
// (DllRegisterServer), or with "/u" its unregister entry
// (DllUnregisterServer). "/s" keeps it silent. Switches may be joined
// ("/u/s") and may start with "-". Exit codes: 0 done, 1 wrong arguments,
// 3 the library cannot be loaded, 4 it has no such entry, 5 the entry
// reported a failure.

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

Arguments parse(int argc, char **argv)
{
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] == '/' || arg[0] == '-') {
            for (const char *p = arg; *p != '\0'; ++p) {
                if (*p == '/' || *p == '-')
                    continue;
                if (*p == 'u' || *p == 'U')
                    a.unregister = true;
                else if (*p == 's' || *p == 'S')
                    a.silent = true;
                else
                    a.ok = false;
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
