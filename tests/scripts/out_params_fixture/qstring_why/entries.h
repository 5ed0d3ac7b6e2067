/*
 * Declares an interface whose bool result comes with two QString out-pointers.
 */
#pragma once

#include <QString>

namespace fixture {

class Reader {
public:
    virtual bool entry_target(const QString &name, const QString &folder, QString *target,
                              QString *why) = 0;
};

}  // namespace fixture
