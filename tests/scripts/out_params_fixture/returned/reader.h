#pragma once

// Failures come back in what is returned: these pass.

#include <QString>
#include <string>

namespace fixture {

struct Status;
template <class T> struct Result;

Status write_file(const QString &path, const QString &text);
Result<QString> read_file(const QString &path);
void show_error(const QString &error, const std::string &why);
bool rename_keeping_others(const QString &path, QString *new_path);
// bool old_reader(const QString &path, QString *error);  a comment is no declaration
inline const char *sample = "bool f(QString *error);";

}  // namespace fixture
