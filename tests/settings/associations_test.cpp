/*
 * Associates three file extensions with the program and removes them again, checking the
 * registry's class keys, the desktop files and the boxes shown. The fixture points the globals
 * app_dir and app_exe_name at a scratch folder holding a copy of the resource bundle, and puts
 * them back afterwards. Each test changes the isolated home through associate_extensions() and
 * disassociate_extensions(), then compares class_keys() and file contents with what was there
 * before. Foreign files and keys are planted first, so that a removal that takes too much is
 * noticed.
 */
#include "platform/file_associations.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "settings/associations.h"
#include "support/test_dirs.h"
#include "utilities/globals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QResource>
#include <QStandardPaths>

#include <map>

using platform::Registry;
using platform::RegistryRoot;
using test_support::ScratchDir;

namespace {

// These texts are compared whole, so the \r here and the two blanks before the question mark in
// kAsk count.
const QString kWarning = "Could not make the file associations.\rThis is not a serious problem.";
const QString kAsk = "Are you sure you want to disassociate the extensions of MVN  ?";
const QString kRemoveError = "An error occured while trying to remove the file associations of MVN.";

// Every file below folder with its bytes.
std::map<QString, QByteArray> snapshot(const QString &folder)
{
    std::map<QString, QByteArray> files;
    // Hidden is needed because the files of interest lie below dot folders such as .local, which
    // the iterator would otherwise not enter.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to folder, which must end in a slash: the checks below expect
        // ".local/share/mime/" without a leading one.
        files[path.mid(folder.size())] = ScratchDir::read(path);
    }
    return files;
}

// The default values of the classes root, by key.
std::map<QString, QString> class_keys()
{
    Registry::reset_cache();
    std::map<QString, QString> keys;
    Registry reg(RegistryRoot::ClassesRoot);
    // A std::function, because the lambda calls itself by name. All levels of the recursion share
    // the one reg.
    std::function<void(const QString &)> walk = [&](const QString &key) {
        // A key that cannot be opened is left out together with its subkeys.
        if (!reg.open_key(key, false))
            return;
        // "(none)" marks a key without a default value, which an empty string could not tell from
        // a key whose default value is empty.
        keys[key] = reg.value_exists(QString()) ? reg.read_string(QString()) : QStringLiteral("(none)");
        const QStringList subkeys = reg.subkey_names();
        // Closed before going deeper, since the calls below open other keys on the same object.
        // The subkey names are already copied out.
        reg.close_key();
        for (const QString &s : subkeys)
            walk(key.isEmpty() ? s : key + "\\" + s);
    };
    Registry root(RegistryRoot::ClassesRoot);
    root.open_key(QString(), false);
    const QStringList top = root.subkey_names();
    // Walking starts at the top-level names, so the root itself gets no entry and a root without
    // keys gives an empty map.
    for (const QString &k : top)
        walk(k);
    return keys;
}

// Both tests run on their own scratch program folder and isolated home. The prompter answers and
// records the boxes, so none needs a user.
class AssociationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Registry::reset_cache();
        // Both are globals that outlive the test, so TearDown() must restore them.
        saved_dir = app_dir;
        saved_exe = app_exe_name;
        // The program's folder, with its resource bundle, has capitals and a
        // blank in its name.
        app_dir = program.path() + "My Programs/";
        // Only the path matters here; nothing is created at it. Its blank makes the quotes in the
        // expected commands necessary.
        app_exe_name = app_dir + "Morvane";
        // The folder must exist before the bundle can be copied into it.
        QDir().mkpath(app_dir);
        QFile::copy(MORVANE_RESOURCE_BUNDLE, app_dir + "mvn_res.dll");
    }
    void TearDown() override
    {
        app_dir = saved_dir;
        app_exe_name = saved_exe;
        Registry::reset_cache();
    }
    // Reads an icon straight from the bundle as the reference for the files the association
    // writes. The read has to come before the unregistering, after which the path no longer
    // resolves.
    QByteArray bundle_icon(int index) const
    {
        QResource::registerResource(app_dir + "mvn_res.dll", "/assoc_test");
        const QByteArray bytes = ScratchDir::read(":/assoc_test/icons/" + QString::number(index));
        QResource::unregisterResource(app_dir + "mvn_res.dll", "/assoc_test");
        return bytes;
    }

    test_support::IsolatedEnvironment env;
    ScratchDir program;
    platform::ScriptedPrompter prompts;
    QString saved_dir, saved_exe;
};

TEST_F(AssociationsTest, AssociateWritesTheKeysAndTheDesktopFiles)
{
    // What another program keeps in the same places.
    ScratchDir theirs;
    const QString mimeapps = env.config_home() + "mimeapps.list";
    const QByteArray their_list = "[Default Applications]\ntext/plain=gedit.desktop\n";
    ASSERT_TRUE(QDir().mkpath(env.config_home()));
    {
        // The block closes the file at its end, so the bytes are on disk before the code under
        // test reads them.
        QFile f(mimeapps);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(their_list);
    }
    const QString other_entry = env.data_home() + "applications/other.desktop";
    ASSERT_TRUE(QDir().mkpath(env.data_home() + "applications"));
    {
        QFile f(other_entry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n");
    }
    // Holds the foreign files but nothing of the association yet; the removal at the end is
    // measured against it.
    const auto before = snapshot(env.home_dir());
    {
        Registry reg(RegistryRoot::ClassesRoot);
        ASSERT_TRUE(reg.open_key(".txt", true));
        reg.write_string(QString(), "txtfile");
    }

    // The numbers are icon indexes for mvn, mvo and cmp in that order, as the DefaultIcon values
    // below show: 1, 2 and 4.
    ASSERT_TRUE(associate_extensions(prompts, 1, 2, 4));
    EXPECT_TRUE(prompts.box_texts().isEmpty());

    const QString icon_prefix = app_dir + "mvn_res.dll,";
    const QString command = "\"" + app_exe_name + "\" \"%1\"";
    // The whole map is compared, so an extra key fails as much as a missing one. The foreign .txt
    // key must stay as it was.
    const std::map<QString, QString> expected = {
        {".txt", "txtfile"},
        {".mvo", "Morvane File mvo"},
        {".mvo\\Morvane File mvo", "(none)"},
        {".mvo\\Morvane File mvo\\ShellNew", "(none)"},
        {"Morvane File mvo", "(none)"},
        {"Morvane File mvo\\DefaultIcon", icon_prefix + "2"},
        {"Morvane File mvo\\Shell", "(none)"},
        {"Morvane File mvo\\Shell\\open", "(none)"},
        {"Morvane File mvo\\Shell\\open\\command", command},
        {".mvn", "Morvane File mvn"},
        {".mvn\\Morvane File mvn", "(none)"},
        {".mvn\\Morvane File mvn\\ShellNew", "(none)"},
        {"Morvane File mvn", "(none)"},
        {"Morvane File mvn\\DefaultIcon", icon_prefix + "1"},
        {"Morvane File mvn\\Shell", "(none)"},
        {"Morvane File mvn\\Shell\\open", "(none)"},
        {"Morvane File mvn\\Shell\\open\\command", command},
        {".cmp", "Morvane File cmp"},
        {".cmp\\Morvane File cmp", "(none)"},
        {".cmp\\Morvane File cmp\\ShellNew", "(none)"},
        {"Morvane File cmp", "(none)"},
        {"Morvane File cmp\\DefaultIcon", icon_prefix + "4"},
        {"Morvane File cmp\\Shell", "(none)"},
        {"Morvane File cmp\\Shell\\open", "(none)"},
        {"Morvane File cmp\\Shell\\open\\command", command},
    };
    EXPECT_EQ(class_keys(), expected);

    // The desktop's files.
    const QString data = env.data_home();
    const QString entry = QString::fromUtf8(ScratchDir::read(data + "applications/morvane.desktop"));
    EXPECT_TRUE(entry.contains("Exec=\"" + app_exe_name + "\" %f\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains(
        "MimeType=application/x-morvane-mvn;application/x-morvane-mvo;application/x-morvane-cmp;\n"));
    const QString package = QString::fromUtf8(ScratchDir::read(data + "mime/packages/morvane.xml"));
    for (const char *glob : {"*.mvn", "*.mvo", "*.cmp"})
        EXPECT_TRUE(package.contains(QString("<glob pattern=\"%1\"/>").arg(glob))) << glob;
    // Index 0 is the program's own icon and does not depend on the arguments; the other three are
    // the numbers passed in.
    const std::pair<const char *, int> icons[] = {{"apps/morvane", 0},
                                                  {"mimetypes/application-x-morvane-mvn", 1},
                                                  {"mimetypes/application-x-morvane-mvo", 2},
                                                  {"mimetypes/application-x-morvane-cmp", 4}};
    for (const auto &[name, index] : icons)
        EXPECT_EQ(ScratchDir::read(data + "icons/hicolor/48x48/" + name + ".png"), bundle_icon(index)) << name;
    const QString list = QString::fromUtf8(ScratchDir::read(mimeapps));
    // The foreign entries must still open the file, with ours coming after them.
    EXPECT_TRUE(list.startsWith(QString::fromUtf8(their_list))) << list.toStdString();
    for (const QString &type : platform::program_mime_types())
        EXPECT_TRUE(list.contains(type + "=morvane.desktop;\n")) << type.toStdString();

    // The desktop's own tools accept what was written.
    if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
        QProcess v;
        v.start("desktop-file-validate", {data + "applications/morvane.desktop"});
        ASSERT_TRUE(v.waitForFinished());
        EXPECT_EQ(v.exitCode(), 0) << v.readAllStandardOutput().toStdString();
    }
    // The per-type file is expected only where the tool that builds the database is installed.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(QFile::exists(data + "mime/application/x-morvane-cmp.xml"))
            << "the mime database knows the new types";
    }

    // Again: the same keys and the same files.
    const auto after_first = snapshot(env.home_dir());
    ASSERT_TRUE(associate_extensions(prompts, 1, 2, 4));
    EXPECT_EQ(class_keys(), expected);
    const auto after_second = snapshot(env.home_dir());
    // Only mime/packages is compared below mime, as the rest is generated: packages/morvane.xml is
    // checked, application/x-morvane-cmp.xml is not. A file that vanished makes at() throw, which
    // fails the test.
    for (const auto &[path, bytes] : after_first)
        if (!path.contains("/mime/") || path.contains("/mime/packages/")) {
            EXPECT_EQ(after_second.at(path), bytes) << path.toStdString();
        }

    // Away again: nothing of ours is left, everything of theirs is.
    ASSERT_EQ(disassociate_extensions(prompts, false), 1);
    EXPECT_EQ(class_keys(), (std::map<QString, QString>{{".txt", "txtfile"}}));
    const auto left = snapshot(env.home_dir());
    // Every planted file must be back to its exact bytes, including mimeapps.list, which the
    // association had added to.
    for (const auto &[path, bytes] : before)
        EXPECT_EQ(left.at(path), bytes) << path.toStdString();
    for (const auto &[path, bytes] : left) {
        EXPECT_FALSE(path.contains("morvane")) << path.toStdString();
        // The mime database is the desktop's own, rebuilt without our types.
        if (!before.count(path)) {
            EXPECT_TRUE(path.startsWith(".local/share/mime/") || path.endsWith("mimeinfo.cache"))
                << path.toStdString();
        }
    }
    EXPECT_TRUE(prompts.box_texts().isEmpty());
}

TEST_F(AssociationsTest, DisassociationQuestionAndFailures)
{
    // Other numbers than in the first test show that the icon index follows the argument: the
    // second one, 4, ends up at mvo.
    ASSERT_TRUE(associate_extensions(prompts, 1, 4, 5));
    const auto keys = class_keys();
    EXPECT_EQ(keys.at("Morvane File mvo\\DefaultIcon"), app_dir + "mvn_res.dll,4");

    // No: nothing changes and nothing more is said.
    prompts.push_answer(platform::Answer::No);
    EXPECT_EQ(disassociate_extensions(prompts, true), 0);
    EXPECT_EQ(class_keys(), keys);
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].text, kAsk);
    EXPECT_EQ(prompts.asked()[0].box, platform::BoxKind::Information);
    EXPECT_EQ(prompts.asked()[0].buttons, platform::Buttons::YesNo);

    // Forgets the recorded boxes, so that the next comparison sees only those of the next call.
    prompts.clear();
    prompts.push_answer(platform::Answer::Yes);
    EXPECT_EQ(disassociate_extensions(prompts, true), 1);
    // The question is the only box; a successful removal is not announced.
    EXPECT_EQ(prompts.box_texts(), QStringList{kAsk});
    EXPECT_TRUE(class_keys().empty());
    prompts.clear();
    EXPECT_EQ(disassociate_extensions(prompts, false), 1) << "nothing registered is no failure";
    EXPECT_TRUE(prompts.box_texts().isEmpty());

    // A desktop entry of the same name written by someone else stays, and
    // the association says it could not be made.
    const QString entry = env.data_home() + "applications/morvane.desktop";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).absolutePath()));
    {
        QFile f(entry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n");
    }
    EXPECT_FALSE(associate_extensions(prompts, 1, 2, 4));
    EXPECT_EQ(prompts.box_texts(), QStringList{kWarning});
    // The removal leaves the foreign entry alone and still counts as done, not as a failure.
    EXPECT_EQ(disassociate_extensions(prompts, false), 1);
    EXPECT_EQ(ScratchDir::read(entry), "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n");

    // Without the resource bundle the icons cannot be made.
    prompts.clear();
    QFile::remove(app_dir + "mvn_res.dll");
    // The foreign entry goes too, since it would make the association fail by itself and hide the
    // effect of the missing bundle.
    QFile::remove(entry);
    EXPECT_FALSE(associate_extensions(prompts, 1, 2, 4));
    EXPECT_EQ(prompts.box_texts(), QStringList{kWarning});

    // A mimeapps.list that cannot be rewritten makes the removal fail.
    prompts.clear();
    const QString list = env.config_home() + "mimeapps.list";
    QFile::remove(list);
    // A folder takes the place of the file, and the file put inside keeps it from being removed as
    // an empty folder.
    ASSERT_TRUE(QDir().mkpath(list));
    {
        QFile f(list + "/x");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(disassociate_extensions(prompts, false), -1);
    EXPECT_EQ(prompts.box_texts(), QStringList{kRemoveError});
}

}  // namespace
