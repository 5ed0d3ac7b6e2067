/*
 * Picks one of four fixed sentences by whether the menu items were being added or removed and
 * whether that worked; it builds text and does not touch the menus itself.
 */
#include "settings/shell_integration.h"

namespace settings {

QString context_menu_report(bool install, bool done)
{
    if (install)
        return done ? QStringLiteral("The items \"Encrypt with Morvane\" and \"Decrypt with Morvane\" have "
                                     "been added to the menus of the file managers.")
                    : QStringLiteral("Could not add the Morvane items to the menus of the file managers.");
    return done ? QStringLiteral("The Morvane items have been removed from the menus of the file managers.")
                : QStringLiteral("Could not remove the Morvane items from the menus of the file managers.");
}

}  // namespace settings
