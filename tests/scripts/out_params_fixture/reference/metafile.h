/*
 * Declares a reader whose optional result can be empty, beside an error reference.
 */
#pragma once

#include <QString>
#include <optional>

struct Header {};

std::optional<Header> read_header(const QByteArray &bytes, QString &error);
