/*
 * Declares an encoder returning bytes; callers may leave out the error pointer.
 */
#pragma once

#include <QByteArray>
#include <QString>

QByteArray encode(const QByteArray &data, int quality, QString *error = nullptr);
