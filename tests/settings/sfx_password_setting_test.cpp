// The setting "sfx_default_password" as the store reads it.

#include "settings/sfx_password_setting.h"

#include "platform/registry.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

// A text as it is, an integer as its digits, nothing when the key or the
// value is missing; reading makes no key.
TEST(SfxPasswordSetting, AsStored)
{
    test_support::IsolatedEnvironment env;
    platform::Registry::reset_cache();
    EXPECT_EQ(settings::stored_sfx_default_password(), QString());
    EXPECT_FALSE(platform::Registry().key_exists(QStringLiteral("software\\Morvane")));
    const struct {
        const char *label;
        QVariant value;
        QString expected;
    } cases[] = {
        {"missing", QVariant(), QString()},
        {"text", QVariant(QStringLiteral("3")), QStringLiteral("3")},
        {"long_text", QVariant(QStringLiteral("12")), QStringLiteral("12")},
        {"integer", QVariant(4), QStringLiteral("4")},
    };
    for (const auto &c : cases) {
        platform::Registry reg;
        ASSERT_TRUE(reg.open_key(QStringLiteral("software\\Morvane"), true));
        if (c.value.typeId() == QMetaType::QString)
            reg.write_string(QStringLiteral("SFX_Default_Password"), c.value.toString());
        else if (c.value.isValid())
            reg.write_integer(QStringLiteral("SFX_Default_Password"), c.value.toInt());
        reg.close_key();
        EXPECT_EQ(settings::stored_sfx_default_password(), c.expected) << c.label;
    }
    platform::Registry::reset_cache();
}

}  // namespace
