#include "platform/module_library.h"

#include <QFileInfo>
#include <QLibrary>

namespace platform {

ModuleLibrary::ModuleLibrary(QString file, const char *entry) : file_(std::move(file)), entry_(entry) {}

// The library itself stays loaded: QLibrary unloads only on unload().
ModuleLibrary::~ModuleLibrary() = default;

QFunctionPointer ModuleLibrary::load()
{
    // QLibrary's own text would name the last of the spellings it tried.
    if (!QFileInfo(file_).isFile()) {
        error_ = QStringLiteral("%1 was not found.").arg(file_);
        return nullptr;
    }
    library_ = std::make_unique<QLibrary>(file_);
    if (!library_->load()) {
        error_ = library_->errorString();
        return nullptr;
    }
    QFunctionPointer entry = library_->resolve(entry_);
    if (entry == nullptr)
        error_ = QStringLiteral("%1 has no %2").arg(file_, QString::fromLatin1(entry_));
    return entry;
}

}  // namespace platform
