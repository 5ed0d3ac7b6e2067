/*
 * Passes help requests to the separately loaded help module: show_help may load it, while asking
 * for the window or closing it goes through loaded() and so works only with a module that is
 * already there.
 */
#include "help/help_module.h"

#include <QCoreApplication>

namespace settings {

QString help_module_name()
{
    return QStringLiteral("libmorvane_help.so");
}

HelpLoader::HelpLoader() : HelpLoader(QCoreApplication::applicationDirPath() + QLatin1Char('/') + help_module_name())
{
}

bool show_help(const QString &shipped_collection, const QString &page, HelpLoader &loader)
{
    HelpModule *module = loader.module();
    if (module == nullptr) {
        qWarning("%s", qPrintable(loader.error()));
        return false;
    }
    return module->show(shipped_collection, page);
}

QWidget *help_window(HelpLoader &loader)
{
    HelpModule *module = loader.loaded();
    return module != nullptr ? module->window() : nullptr;
}

void close_help_window(HelpLoader &loader)
{
    // Without a loaded module there is no window to close.
    if (HelpModule *module = loader.loaded())
        module->close();
}

}  // namespace settings
