#include "app/command_context.h"

#include "app/command_scopes.h"
#include "utilities/some_utility_functions.h"

#include <QFileInfo>

namespace app {

std::optional<engine::PasswordBytes> CommandContext::ask_password(int mode, const QString &text, bool force_retype)
{
    std::optional<QString> typed = window.ask_password(mode, force_retype || options.retype, text);
    if (!typed)
        return std::nullopt;
    std::optional<engine::PasswordBytes> password(std::in_place, *typed);
    clear_secret(*typed);
    return password;
}

namespace {

class RealFileChecks : public FileChecks {
public:
    bool is_read_only(const QString &path, bool *read_only) override
    {
        if (!QFileInfo::exists(path))
            return false;
        bool ro = false;
        ::is_read_only(path, ro);
        *read_only = ro;
        return true;
    }
    bool clear_attributes(const QString &path) override { return ::clear_file_attributes(path); }
    QString random_name() override { return ::random_name(); }
};

}  // namespace

FileChecks &real_file_checks()
{
    static RealFileChecks checks;
    return checks;
}

}  // namespace app
