#pragma once

// A password as the bytes the format uses (UTF-8), wiped when released.

#include "cipher/CXcrypt.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace engine {

class PasswordBytes {
public:
    PasswordBytes() = default;
    explicit PasswordBytes(const QString &password) { assign(password); }
    ~PasswordBytes() { clear(); }
    PasswordBytes(const PasswordBytes &) = delete;
    PasswordBytes &operator=(const PasswordBytes &) = delete;
    // A move copies the bytes and wipes the source (a moved short string
    // would leave its bytes behind).
    PasswordBytes(PasswordBytes &&other) : bytes_(other.bytes_) { other.clear(); }
    PasswordBytes &operator=(PasswordBytes &&other)
    {
        if (this != &other) {
            clear();
            bytes_ = other.bytes_;
            other.clear();
        }
        return *this;
    }

    void assign(const QString &password)
    {
        clear();
        QByteArray utf8 = password.toUtf8();
        bytes_.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        cipher::secure_zero(utf8.data(), static_cast<std::size_t>(utf8.size()));
    }
    void clear()
    {
        cipher::secure_zero(bytes_.data(), bytes_.size());
        bytes_.clear();
    }
    std::string_view view() const { return bytes_; }
    // The bytes, zero-terminated.
    const char *c_str() const { return bytes_.c_str(); }
    bool empty() const { return bytes_.empty(); }
    // A second buffer with the same bytes (a worker keeps its own).
    PasswordBytes copy() const
    {
        PasswordBytes c;
        c.bytes_ = bytes_;
        return c;
    }
    bool operator==(const PasswordBytes &other) const { return bytes_ == other.bytes_; }

private:
    std::string bytes_;
};

}  // namespace engine
