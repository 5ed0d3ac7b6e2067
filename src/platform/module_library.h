#pragma once

// A library of the program's own, built beside it and loaded only when a
// user first needs what it holds (a window that brings large Qt modules
// along), so that a start loads none of them. The library exports one
// extern "C" function that returns the object it gives.

#include <QString>

#include <memory>

class QLibrary;

namespace platform {

class ModuleLibrary {
public:
    ModuleLibrary(QString file, const char *entry);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary &) = delete;
    ModuleLibrary &operator=(const ModuleLibrary &) = delete;

    // Loads file and resolves the entry; null when either fails, error()
    // then tells why. The library stays loaded for the rest of the run:
    // what it made may outlive this object.
    QFunctionPointer load();
    QString error() const { return error_; }

private:
    QString file_;
    const char *entry_;
    std::unique_ptr<QLibrary> library_;
    QString error_;
};

// Loads the library on the first call of module(); every later call gives
// the same answer. Module is what the entry returns.
template <class Module>
class ModuleLoader {
public:
    ModuleLoader(QString file, const char *entry) : library_(std::move(file), entry) {}

    // Null when the library cannot be loaded; error() then tells why.
    Module *module()
    {
        if (!tried_) {
            tried_ = true;
            if (QFunctionPointer entry = library_.load())
                module_ = reinterpret_cast<Module *(*)()>(entry)();
        }
        return module_;
    }
    // The module when an earlier call loaded it; never loads.
    Module *loaded() const { return module_; }
    QString error() const { return library_.error(); }

private:
    ModuleLibrary library_;
    Module *module_ = nullptr;
    bool tried_ = false;
};

}  // namespace platform
