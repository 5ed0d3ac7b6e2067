// The shell-extension companion: its register and unregister entries. This
// desktop has no such extension to install yet, so both report that nothing
// was registered or removed (S_FALSE, the "done nothing" result).

namespace {
constexpr int kNothingDone = 1;
}

extern "C" __attribute__((visibility("default"))) int DllRegisterServer()
{
    return kNothingDone;
}

extern "C" __attribute__((visibility("default"))) int DllUnregisterServer()
{
    return kNothingDone;
}
