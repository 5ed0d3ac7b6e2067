// The settings' writers on a file system without unnamed files: each writes
// through the operations its owner hands it, so that its named part is
// listed in the run's record before it exists and leaves it once named.

#include "platform/plain/output_file.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "settings/associations.h"
#include "settings/my_registry.h"
#include "settings/program_settings.h"
#include "settings/super_password_functions.h"
#include "support/passwords.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Registry;
using platform::RegistryChangeSet;
using platform::RegistryRoot;
using test_support::ScratchDir;

// The real operations where unnamed files are refused; notes each part as
// it is made, whether the record listed it by then, and the names the parts
// took.
class PartWatcher : public platform::OutputFileOps {
public:
    // The record is handed to the base class, whose record() then gives listed() the same one that
    // the writers use.
    explicit PartWatcher(platform::LeftoverRecord *record) : OutputFileOps(record) {}

    // Fails as open does on a file system that lacks unnamed files, with errno set, so that the
    // writers have to fall back to a named part made through create_part.
    int open_unnamed(const std::string &) override
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    // The record is looked at before the base call, because that call is what makes the part.
    // Checked afterwards, a part listed too late would pass as listed in time.
    int create_part(const std::string &path) override
    {
        (listed(path) ? listed_parts : unlisted_parts).push_back(path);
        return OutputFileOps::create_part(path);
    }
    // Notes a name just when the real rename returned 0, and keeps the last path component, so the
    // cases can name their files without knowing the folder.
    int rename(const std::string &from, const std::string &to, bool replace) override
    {
        const int e = OutputFileOps::rename(from, to, replace);
        if (e == 0)
            named << QFile::decodeName(to.c_str()).section(QLatin1Char('/'), -1);
        return e;
    }

    std::vector<std::string> listed_parts;
    std::vector<std::string> unlisted_parts;
    QStringList named;  // file names

private:
    // Reads the record's file from disk instead of asking the object, so a path counts as listed
    // when it is really stored as a line of its own. An empty file name means there is no record
    // yet, hence nothing listed.
    bool listed(const std::string &path) const
    {
        const std::string file = record()->file();
        return !file.empty()
               && ScratchDir::read(QFile::decodeName(file.c_str()))
                      .split('\n')
                      .contains(QByteArray::fromStdString(path));
    }
};

// What a writer needs of the run.
struct RunServices {
    platform::OutputFileOps *outputs;
    const utilities::ProgramPaths &paths;
    platform::Prompter &prompter;
};

// One writer to try. The table runs them all through the same checks, so a new writer needs no
// more than a row here.
struct WriterCase {
    const char *label;
    std::function<bool(const RunServices &)> write;  // true when it wrote
    QStringList written;                             // names it must write
};

// Each lambda passes run.outputs on to the code it calls; a writer that ignored it would leave its
// file names out of the watcher's list and fail the case.
const WriterCase kWriters[] = {
    {"the settings owner's first read: the store and the file types",
     [](const RunServices &run) {
         settings::ProgramSettings owner(run.outputs);
         settings::DesktopShellIntegration shell(run.prompter, run.paths, run.outputs);
         owner.set_shell_integration(&shell);
         return owner.read_main().ok();
     },
     {"local_machine.reg", "classes_root.reg", "morvane.xml", "morvane.desktop", "mimeapps.list"}},
    {"the settings owner's options key",
     [](const RunServices &run) {
         settings::ProgramSettings owner(run.outputs);
         return owner.write_options(QRect(10, 10, 600, 500), QSize(540, 400)).ok();
     },
     {"local_machine.reg"}},
    {"a viewer window's key",
     [](const RunServices &run) {
         settings::TextWindowSettings place = settings::TextWindowSettings::defaults();
         return text_window_registry(true, place, run.outputs).ok();
     },
     {"local_machine.reg"}},
    {"a registry change outside a change set",
     [](const RunServices &run) {
         Registry reg(RegistryRoot::CurrentUser, run.outputs);
         return reg.open_key(QStringLiteral("software\\Test"), true)
                && reg.set_text(QStringLiteral("name"), QStringLiteral("value")).ok();
     },
     {"current_user.reg"}},
    {"the changes a start kept, stored at the exit",
     [](const RunServices &run) {
         {
             // The inner block ends the change set and closes the key before anything is stored.
             // The Registry here gets no outputs, so the file has to be written by
             // store_pending_changes below, with the operations passed there.
             const RegistryChangeSet start(RegistryChangeSet::Ending::Keep);
             Registry reg(RegistryRoot::LocalMachine);
             if (!reg.open_key(QStringLiteral("software\\Test"), true)
                 || !reg.set_integer(QStringLiteral("times"), 2).ok())
                 return false;
         }
         return platform::store_pending_changes(run.outputs).ok();
     },
     {"local_machine.reg"}},
    {"the lock file",
     [](const RunServices &run) {
         return settings::write_lock_file(test_support::password(QStringLiteral("lock")), run.outputs)
                == settings::LockWrite::Written;
     },
     {"raisepo.unf"}},
};

// Every part of an unfinished output below folder.
QStringList parts_below(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (platform::is_temporary_output_name(QFile::encodeName(it.fileName()).toStdString()))
            found << path;
    }
    return found;
}

TEST(WrittenThroughTheRecord, EachSettingsWriterListsItsPartsInTheRecordItIsHanded)
{
    for (const WriterCase &c : kWriters) {
        SCOPED_TRACE(c.label);
        // The cache outlives a single case, so it is dropped before the new environment is used;
        // otherwise values read in the case before could stand in for the store of this one.
        Registry::reset_cache();
        test_support::IsolatedEnvironment env;
        ScratchDir program;
        ScratchDir records;
        const utilities::ProgramPaths paths{program.path() + QStringLiteral("morvane"), program.path()};
        ASSERT_TRUE(QFile::copy(MORVANE_RESOURCE_BUNDLE, paths.dir + QStringLiteral("mvn_res.dll")));
        platform::ScriptedPrompter prompter;
        // The record lies in a scratch folder of its own, apart from the folders searched for
        // parts at the end.
        platform::LeftoverRecord record(QFile::encodeName(records.file(QStringLiteral("unfinished"))).toStdString());
        PartWatcher watcher(&record);

        // The ASSERT ends the whole test at the first writer that reports failure, and the later
        // rows are not tried.
        ASSERT_TRUE(c.write(RunServices{&watcher, paths, prompter}));

        // Checks that the expected names are among those written; further names are allowed here.
        for (const QString &name : c.written)
            EXPECT_TRUE(watcher.named.contains(name)) << name.toStdString() << " was not written through the record";
        // Pairs the parts with the successful renames: two listed parts and one rename would mean
        // that a part was made and never named.
        EXPECT_EQ(watcher.listed_parts.size(), std::size_t(watcher.named.size()));
        // The streamed message is evaluated when the check fails, so front() is not reached on an
        // empty list.
        EXPECT_TRUE(watcher.unlisted_parts.empty()) << watcher.unlisted_parts.front();
        EXPECT_TRUE(record.file().empty()) << "every part left the record once named";
        EXPECT_TRUE(record.unremoved().empty());
        // Looks at the disk as well as the record, because a part could have left the record and
        // still lie in the folder.
        EXPECT_TRUE(parts_below(env.home_dir()).isEmpty()) << parts_below(env.home_dir()).join(' ').toStdString();
        EXPECT_TRUE(parts_below(env.config_dir()).isEmpty()) << parts_below(env.config_dir()).join(' ').toStdString();
    }
    // Drops what the last case cached, as its environment is gone and later tests must not see it.
    Registry::reset_cache();
}

}  // namespace
