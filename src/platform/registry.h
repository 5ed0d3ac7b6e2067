#pragma once

// A stand-in for the registry: roots with keys, subkeys and typed values,
// kept as one text file per root ("local_machine.reg", "classes_root.reg",
// "current_user.reg", an INI-like form that keeps types and spelling) in the
// user's configuration folder ($XDG_CONFIG_HOME/morvane/, or
// $MORVANE_CONFIG_DIR when set, for tests). Each process reads a file once
// and keeps it cached; every change is written to a new file that replaces
// the old one only when complete. All objects share one cache under a mutex,
// so a Registry may be used from any thread (one object per thread).
// A write that gives a value its present value changes nothing and writes
// nothing; inside a RegistryChangeSet, changes are written once, when the
// set ends.
//
// Key paths use "\" or "/" as separator and compare without case; so do value
// names. Values keep their type (integer or string); reading a missing value
// is told apart from reading a value of the wrong type. Outside a change
// set every change goes to disk at once (or reports failure).
//
// Every routine reports a failure in what it returns (RegistryStatus,
// RegistryValue) and throws nothing. The read_/write_ forms that raise
// RegistryError instead are kept for callers that still catch it.

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace platform {

class OutputFileOps;

enum class RegistryRoot { LocalMachine, ClassesRoot, CurrentUser };

enum class RegistryFault { None, MissingValue, WrongType, NoOpenKey, WriteFailed };

// How a read or a change went: no fault, or the fault and its message.
struct RegistryStatus {
    RegistryFault fault = RegistryFault::None;
    QString message;

    bool ok() const { return fault == RegistryFault::None; }
    // A value that is missing or of the other type.
    bool unreadable() const
    {
        return fault == RegistryFault::MissingValue || fault == RegistryFault::WrongType;
    }
};

// A value read, or the status that says why it could not be (value then
// default).
template <typename T>
struct RegistryValue {
    T value{};
    RegistryStatus status;

    bool ok() const { return status.ok(); }
};

class RegistryError : public std::runtime_error {
public:
    using Kind = RegistryFault;
    RegistryError(Kind kind, const QString &message);
    explicit RegistryError(const RegistryStatus &status);
    Kind kind() const { return kind_; }
    QString message() const;

private:
    Kind kind_;
};

// The folder that holds the registry files and other per-user settings.
QString config_dir();
// The base of the records of unfinished outputs ("unfinished_outputs" in that
// folder): the program and its helper processes keep their records beside
// it, and the program's start wipes what an ended one left.
std::string unfinished_outputs_base();

// A group of changes. While one is open on a thread, that thread's writes
// change the values in memory only (readers see them); when the outermost
// set ends, each file that changed is written once, whole. A crash before
// then leaves the last whole file. Sets nest; an inner set's end writes
// nothing.
class RegistryChangeSet {
public:
    // What the end of an outermost set does with the files it changed.
    enum class Ending {
        Store,  // writes them
        // Keeps the changes in memory: they reach their file when it is
        // next stored (a change of it outside a set, or by a set that
        // stores), or with store_pending_changes().
        Keep,
    };
    // outputs: the file operations the outermost set's end writes the files
    // through (not owned; none: the real ones, which list no part).
    explicit RegistryChangeSet(Ending ending = Ending::Store, OutputFileOps *outputs = nullptr);
    // Ends the set if commit did not; a failure to write is only logged.
    ~RegistryChangeSet();
    RegistryChangeSet(const RegistryChangeSet &) = delete;
    RegistryChangeSet &operator=(const RegistryChangeSet &) = delete;

    // Ends the set; a WriteFailed status when a changed file cannot be
    // written (its changes stay in memory for the next set).
    RegistryStatus finish();
    // The same, raising RegistryError instead.
    void commit();

private:
    RegistryStatus end();
    Ending ending_;
    OutputFileOps *outputs_;
    bool ended_ = false;
};

// Writes the changes that sets ending with Keep left in memory, through
// outputs (none: the real file operations); WriteFailed when a file cannot be
// written (its changes stay in memory).
RegistryStatus store_pending_changes(OutputFileOps *outputs = nullptr);

class Registry {
public:
    // outputs: the file operations a change outside a change set writes its
    // file through (not owned; none: the real ones, which list no part).
    explicit Registry(RegistryRoot root = RegistryRoot::LocalMachine, OutputFileOps *outputs = nullptr);
    ~Registry();

    RegistryRoot root() const { return root_; }

    // Opens key (relative to the root, "" is the root itself); with create,
    // missing keys are made and stored at once.
    // false when the key is missing and create is false, or when it cannot be
    // made.
    bool open_key(const QString &key, bool create);
    void close_key();
    QString current_key() const { return current_; }
    bool key_exists(const QString &key) const;
    // Deletes key with all its subkeys and values; false when it was missing
    // (or is the root). Raises RegistryError(WriteFailed) when the change
    // cannot be stored; delete_value likewise.
    bool delete_key(const QString &key);
    QStringList subkey_names() const;
    QStringList value_names() const;

    bool value_exists(const QString &name) const;
    bool delete_value(const QString &name);

    // Readers: MissingValue when the value is absent, WrongType when it has
    // the other type, NoOpenKey without an open key.
    RegistryValue<int> integer(const QString &name) const;
    RegistryValue<QString> text(const QString &name) const;
    RegistryValue<bool> flag(const QString &name) const;  // an integer, non-zero is true

    // Writers: WriteFailed when the value cannot be stored, NoOpenKey
    // without an open key. A write replaces a value of either type; the name
    // keeps the spelling of its first write.
    RegistryStatus set_integer(const QString &name, int value);
    RegistryStatus set_text(const QString &name, const QString &value);
    RegistryStatus set_flag(const QString &name, bool value);

    // remove_key and remove_value: whether the key or value was there, or
    // the status of a change that could not be stored.
    RegistryValue<bool> remove_key(const QString &key);
    RegistryValue<bool> remove_value(const QString &name);

    // The same readers and writers, raising RegistryError with the status.
    int read_integer(const QString &name) const;
    QString read_string(const QString &name) const;
    bool read_bool(const QString &name) const;
    void write_integer(const QString &name, int value);
    void write_string(const QString &name, const QString &value);
    void write_bool(const QString &name, bool value);

    // Drops every cached file so the next use reads the disk again (as a new
    // process would).
    static void reset_cache();

private:
    RegistryRoot root_;
    OutputFileOps *outputs_;
    QString current_;  // canonical (lower-case) path of the open key, empty when none
    QString spelled_;  // the open key as given, to make it again if it was deleted
    bool open_ = false;
};

}  // namespace platform
