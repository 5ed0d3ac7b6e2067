#pragma once

// platform::Status and platform::Result for the Qt side: a failure made from
// a QString, and its reason as a QString (UTF-8 both ways).

#include "platform/plain/status.h"

#include <QString>

namespace platform {

inline Status failure(const QString &why)
{
    return Status::failure(why.toStdString());
}

// Why it failed; empty when it did not.
inline QString reason(const Status &status)
{
    return QString::fromStdString(status.error());
}

template <class T>
QString reason(const Result<T> &result)
{
    return reason(result.status);
}

}  // namespace platform
