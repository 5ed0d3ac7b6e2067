/*
 * Reads one machine-wide registry value as text and falls back to an integer read when the value
 * is stored with another type.
 */
#include "settings/sfx_password_setting.h"

#include "platform/registry.h"

namespace settings {

QString stored_sfx_default_password()
{
    const QString name = QStringLiteral("sfx_default_password");
    platform::Registry reg(platform::RegistryRoot::LocalMachine);
    if (!reg.open_key(QStringLiteral("software\\Morvane"), false))
        return QString();
    QString value;
    const platform::RegistryValue<QString> text = reg.text(name);
    if (text.ok()) {
        value = text.value;
    } else if (text.status.fault == platform::RegistryFault::WrongType) {
        // A stored 5 comes back as "5"; faults other than a wrong type skip this and leave the
        // result empty.
        const platform::RegistryValue<int> number = reg.integer(name);
        if (number.ok())
            value = QString::number(number.value);
    }
    reg.close_key();
    return value;
}

}  // namespace settings
