#pragma once

// The program's command line: what a start with parameters asks for.
//
// Parameter 1 is compared exactly as typed. Paths keep their spelling; a
// relative path is taken from the folder the program was started in.

#include <QString>
#include <QStringList>

namespace app {

struct StartRequest {
    enum class Kind {
        Nothing,     // no parameter, a reset switch, or a single unknown item
        Several,     // parameters 2 .. N are selected (and maybe run)
        SingleFile,  // one existing file: select it and act by its extension
    };
    enum class Run { None, Encrypt, Decrypt, OpenArchive, OldFormatNotice };

    struct Item {
        QString path;         // absolute; a folder ends with "/"
        bool folder = false;  // an existing folder: every file below it is selected
    };

    Kind kind = Kind::Nothing;
    Run run = Run::None;
    QList<Item> items;       // Several: parameters 2 .. N in order
    QString folder;          // the folder the main window shows, ending with "/"
    bool show_window = false;  // the main window is shown and goes to folder
    QString file;            // SingleFile: the file
    QString extension;       // SingleFile: its extension, lower case, with the dot
};

class CommandLine {
public:
    // parameters without the program name; working_dir resolves relative paths.
    CommandLine(const QStringList &parameters, const QString &working_dir);
    // From the process arguments (the first one, the program, is dropped).
    static CommandLine from_arguments(const QStringList &arguments, const QString &working_dir);

    const QStringList &parameters() const { return parameters_; }
    int count() const { return int(parameters_.size()); }
    bool has_parameters() const { return !parameters_.isEmpty(); }

    // "/del" or "/clr" as the only parameter.
    bool reset_del() const;
    bool reset_clr() const;

    StartRequest request() const;

    // Absolute, cleaned form of a parameter; a folder keeps a trailing "/".
    QString absolute(const QString &parameter) const;

    // The extension of a path's file name, lower case, with its dot; empty when none.
    static QString extension_of(const QString &path);

private:
    QStringList parameters_;
    QString working_dir_;
};

}  // namespace app
