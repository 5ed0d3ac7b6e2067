#include "settings/sfx_password_setting.h"

#include "platform/registry.h"

namespace settings {

QString stored_sfx_default_password()
{
    using platform::RegistryError;
    const QString name = QStringLiteral("sfx_default_password");
    platform::Registry reg(platform::RegistryRoot::LocalMachine);
    if (!reg.open_key(QStringLiteral("software\\Morvane"), false))
        return QString();
    QString value;
    try {
        value = reg.read_string(name);
    } catch (const RegistryError &e) {
        if (e.kind() == RegistryError::Kind::WrongType) {
            try {
                value = QString::number(reg.read_integer(name));
            } catch (const RegistryError &) {
                value.clear();
            }
        }
    }
    reg.close_key();
    return value;
}

}  // namespace settings
