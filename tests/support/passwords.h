#pragma once

// Passwords in tests: the engine's wiping buffer made from a text, and its
// bytes read back as text.

#include "engine/password_bytes.h"

#include <QString>

namespace test_support {

inline engine::PasswordBytes password(const QString &text)
{
    return engine::PasswordBytes(text);
}

inline QString text_of(const engine::PasswordBytes &password)
{
    const std::string_view v = password.view();
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

}  // namespace test_support
