/*
 * Tests the Linux desktop integration, first its text helpers on plain strings and then the
 * installer on real folders. Where a result has a consumer, that consumer judges it: /bin/sh
 * undoes the shell quoting, gio launches the desktop entry, and the installed scripts are run. A
 * small recorder script stands at the end of these chains and writes down the arguments that
 * reached it, which the tests then read back. The installer tests run in an isolated environment
 * and go through install, repeated install and removal in that order, since each step starts from
 * the files the one before left.
 */
#include "platform/file_associations.h"
#include "platform/freedesktop.h"
#include "platform/shell_actions.h"
#include "platform/status_text.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QXmlStreamReader>

#include <sys/stat.h>

namespace fd = platform::freedesktop;
using test_support::ScratchDir;

namespace {

// A program that writes each argument it gets on a line of its own into
// "<its folder>/args".
QString argument_recorder(const ScratchDir &dir, const QString &name)
{
    // The redirection belongs to the whole loop, so each run replaces the record of the one
    // before. The folder comes from $0, which keeps the record beside the script whatever the
    // working folder is.
    const QString path = dir.write(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done "
                                         "> \"$(dirname \"$0\")/args\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Skipping empty parts drops the piece after the last line break. It would also drop an empty
// argument, and an argument with a line break in it would come back as two, so the tests use
// neither.
QStringList recorded(const ScratchDir &dir)
{
    return QString::fromUtf8(ScratchDir::read(dir.file("args"))).split('\n', Qt::SkipEmptyParts);
}

// The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky. A
// failed stat gives -1, which no real mode can equal.
int mode_of(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// These serve both as shell arguments and as file names, so an entry must not contain "/". Between
// them they cover blanks, a single quote, what stays special inside double quotes, shell
// operators, and the percent sign of desktop entries.
const QString kStrangeNames[] = {
    "plain-name_1.2",
    "with blank",
    "it's",
    "a \"quoted\" $HOME `cmd` \\ back",
    "sure; rm -rf ~ | cat & (x) * ? # < >",
    "100% sure",
};

TEST(ShellQuote, AShellGetsBackTheVeryArgument)
{
    EXPECT_EQ(fd::shell_quote("/usr/bin/morvane"), "/usr/bin/morvane");
    for (const QString &arg : kStrangeNames) {
        SCOPED_TRACE(arg.toStdString());
        QProcess sh;
        // printf '%s' adds no line break, so the output can be compared with the argument byte for
        // byte.
        sh.start("/bin/sh", {"-c", "printf '%s' " + fd::shell_quote(arg)});
        ASSERT_TRUE(sh.waitForFinished());
        EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), arg);
    }
}

TEST(DesktopExec, QuotingAndEscapes)
{
    const struct {
        QString arg, value;
    } rows[] = {
        {"/usr/bin/morvane", "/usr/bin/morvane"},
        {"/opt/My Apps/morvane", "\"/opt/My Apps/morvane\""},
        {"/opt/100%/morvane", "/opt/100%%/morvane"},
        {"/a/\"q\"$x\\", "\"/a/\\\\\"q\\\\\"\\\\$x\\\\\\\\\""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(fd::desktop_exec_argument(r.arg), r.value) << r.arg.toStdString();
}

TEST(DesktopExec, GLibStartsTheProgramWithTheChosenFile)
{
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    test_support::IsolatedEnvironment env;
    for (const QString &name : kStrangeNames) {
        SCOPED_TRACE(name.toStdString());
        // GLib looks for a program named with "%%" and not with "%".
        if (name.contains('%'))
            continue;
        // A new folder for each name, so a record left by the previous name cannot pass for this
        // one.
        ScratchDir dir;
        const QString program = argument_recorder(dir, name);
        const QString entry = dir.write(
            "t.desktop", ("[Desktop Entry]\nType=Application\nName=t\nExec="
                          + fd::desktop_exec_argument(program) + " %f\n").toUtf8());
        QProcess p;
        // The .mvn file is never created; only its path has to arrive.
        p.start(gio, {"launch", entry, dir.file("a file.mvn")});
        ASSERT_TRUE(p.waitForFinished(30000));
        // gio may end before the program it launched has written its record, so this polls for up
        // to 100 times 50 ms, about 5 seconds.
        for (int i = 0; i < 100 && recorded(dir).isEmpty(); ++i)
            QThread::msleep(50);
        EXPECT_EQ(recorded(dir), QStringList{dir.file("a file.mvn")});
    }
}

const QString kTheirMimeapps =
    "# my own list\n[Default Applications]\ntext/plain=gedit.desktop\n\n"
    "[Added Associations]\ntext/plain=gedit.desktop;kate.desktop;\n";

TEST(MimeappsList, OurDefaultsComeAndGoLeavingTheRest)
{
    const QStringList ours = platform::program_mime_types();
    const QString id = "morvane.desktop";
    for (const QString &before : {QString(), kTheirMimeapps, QString("[Default Applications]\n")}) {
        SCOPED_TRACE(before.toStdString());
        const QString with = fd::with_default_application(before, ours, id);
        for (const QString &type : ours) {
            EXPECT_TRUE(with.contains(type + "=morvane.desktop;\n"));
        }
        EXPECT_EQ(fd::with_default_application(with, ours, id), with) << "idempotent";
        const QString without = fd::without_default_application(with, ours, id);
        // A group left without entries is dropped, so a text that was only the header comes back
        // empty. The other two starting texts must return exactly.
        EXPECT_EQ(without, before == "[Default Applications]\n" ? QString() : before);
        EXPECT_EQ(fd::without_default_application(without, ours, id), without);
    }
    // Another program made default afterwards stays so; our name leaves the
    // added list only.
    const QString changed = "[Default Applications]\napplication/x-morvane-mvn=other.desktop;\n"
                            "[Added Associations]\napplication/x-morvane-mvn=morvane.desktop;other.desktop;\n";
    EXPECT_EQ(fd::without_default_application(changed, ours, id),
              "[Default Applications]\napplication/x-morvane-mvn=other.desktop;\n"
              "[Added Associations]\napplication/x-morvane-mvn=other.desktop;\n");
}

// The tabs, the &quot; entities and the empty element are details that parsing and writing the
// file anew could change; the tests compare this text exactly after our actions are gone.
const QString kTheirUca =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<icon>utilities-terminal</icon>\n"
    "\t<name>Open Terminal Here</name>\n\t<unique-id>1-1</unique-id>\n\t<command>exo-open &quot;%f&quot;</command>\n"
    "\t<patterns>*</patterns>\n\t<directories/>\n</action>\n</actions>\n";

// Lists the ids in document order. Malformed XML ends the loop, because atEnd() is true after an
// error, and then fails the calling test through the expectation.
QStringList unique_ids(const QString &xml_text)
{
    QStringList ids;
    QXmlStreamReader xml(xml_text);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("unique-id"))
            ids << xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return ids;
}

TEST(ThunarActions, OursAreAddedReplacedAndRemovedAlone)
{
    const QStringList ids{"m-1", "m-2"};
    const QString ours = "<action><unique-id>m-1</unique-id></action>\n"
                         "<action><unique-id>m-2</unique-id><command>a &amp; b</command></action>\n";
    for (const QString &before : {kTheirUca, fd::empty_uca_file(), QString("<actions/>")}) {
        SCOPED_TRACE(before.toStdString());
        const auto with = fd::with_uca_actions(before, ids, ours);
        ASSERT_TRUE(with);
        EXPECT_EQ(unique_ids(*with), unique_ids(before) + ids);
        EXPECT_EQ(fd::with_uca_actions(*with, ids, ours), with) << "replaced, not added twice";
        // With no new actions given, the same call only takes out those with the listed ids.
        const auto without = fd::with_uca_actions(*with, ids, QString());
        ASSERT_TRUE(without);
        EXPECT_EQ(unique_ids(*without), unique_ids(before));
        // The self-closed root has to be opened to hold actions, so for it only the ids are
        // compared.
        if (before != "<actions/>") {
            EXPECT_EQ(*without, before) << "the rest is kept as it was";
        }
    }
    // Malformed XML, another root element and an empty text all give no result. An empty text is
    // not a fresh start; empty_uca_file() is.
    for (const QString &bad : {QString("<actions><action></actions>"), QString("<other/>"), QString()})
        EXPECT_FALSE(fd::with_uca_actions(bad, ids, ours)) << bad.toStdString();
}

// env is declared first, so the isolated environment is in place before programs is made and
// outlasts it.
class DesktopFilesTest : public ::testing::Test {
protected:
    test_support::IsolatedEnvironment env;
    ScratchDir programs;
};

TEST_F(DesktopFilesTest, ShellActionsStartTheProgramWithTheChosenFiles)
{
    EXPECT_EQ(fd::data_home(), env.data_home());
    EXPECT_EQ(fd::config_home(), env.config_home());
    // The space in the name makes the menu entries and scripts depend on correct quoting.
    const QString program = argument_recorder(programs, "my morvane");
    // The system's actions are where a new user file starts from.
    ScratchDir system;
    system.write("Thunar/uca.xml", kTheirUca.toUtf8());
    qputenv("XDG_CONFIG_DIRS", system.path().toUtf8());
    platform::Status status = platform::install_shell_actions(program);
    ASSERT_TRUE(status.ok()) << status.error();
    // The user's own file exists by now, so the second install below must keep action 1-1 without
    // this folder to copy from.
    qunsetenv("XDG_CONFIG_DIRS");

    const QString menu = env.data_home() + "kio/servicemenus/morvane.desktop";
    EXPECT_EQ(mode_of(menu), 0755);
    const QString menu_text = QString::fromUtf8(ScratchDir::read(menu));
    EXPECT_TRUE(menu_text.contains("Exec=\"" + program + "\" e %F\n"));
    EXPECT_TRUE(menu_text.contains("Exec=\"" + program + "\" d %F\n"));
    const QString uca = env.config_home() + "Thunar/uca.xml";
    EXPECT_EQ(unique_ids(QString::fromUtf8(ScratchDir::read(uca))),
              (QStringList{"1-1", "morvane-encrypt", "morvane-decrypt"}));

    for (const QString &folder : {QString("nautilus"), QString("nemo")}) {
        for (const auto &[name, sw] : {std::pair{"Encrypt with Morvane", "e"}, {"Decrypt with Morvane", "d"}}) {
            const QString script = env.data_home() + folder + "/scripts/" + name;
            EXPECT_EQ(mode_of(script), 0755) << script.toStdString();
            // Without this, a script that starts nothing could pass on the record of the previous
            // one.
            QFile::remove(programs.file("args"));
            QProcess p;
            p.setWorkingDirectory(programs.path());
            p.start(script, {"a b.txt", "it's $x"});
            ASSERT_TRUE(p.waitForFinished());
            // The record is read as soon as the script has ended, so the script must not leave the
            // program running behind it.
            EXPECT_EQ(recorded(programs), (QStringList{sw, "a b.txt", "it's $x"}));
        }
    }

    const QStringList files = platform::shell_action_files();
    QByteArray first;
    for (const QString &f : files)
        first += ScratchDir::read(f);
    ASSERT_TRUE(platform::install_shell_actions(program).ok());
    QByteArray second;
    for (const QString &f : files)
        second += ScratchDir::read(f);
    EXPECT_EQ(first, second) << "registering again changes nothing";

    status = platform::remove_shell_actions();
    ASSERT_TRUE(status.ok()) << status.error();
    // The last file listed is the Thunar actions file. It still holds the system's action and so
    // stays; the others are wholly ours and must be gone.
    for (const QString &f : files.mid(0, files.size() - 1))
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_EQ(QString::fromUtf8(ScratchDir::read(uca)), kTheirUca);
    EXPECT_TRUE(platform::remove_shell_actions().ok()) << "removing twice is no failure";

    // An actions file that we started empty goes with our actions.
    ScratchDir no_system;
    qputenv("XDG_CONFIG_DIRS", no_system.path().toUtf8());
    // The file left by the removal above would otherwise be the starting point again.
    QFile::remove(uca);
    ASSERT_TRUE(platform::install_shell_actions(program).ok());
    qunsetenv("XDG_CONFIG_DIRS");
    EXPECT_TRUE(QFile::exists(uca));
    ASSERT_TRUE(platform::remove_shell_actions().ok());
    EXPECT_FALSE(QFile::exists(uca));
}

TEST_F(DesktopFilesTest, FilesOfOthersAreNeverTouched)
{
    // This is a path the installer wants for its own script, so it must report the file there by
    // name instead of replacing it.
    const QString theirs = env.data_home() + "nautilus/scripts/Encrypt with Morvane";
    ScratchDir().write("x", "");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(theirs).absolutePath()));
    QFile f(theirs);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho mine\n");
    f.close();
    const QString broken_uca = env.config_home() + "Thunar/uca.xml";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(broken_uca).absolutePath()));
    QFile u(broken_uca);
    ASSERT_TRUE(u.open(QIODevice::WriteOnly));
    u.write("<actions><action>");
    u.close();

    const platform::Status installed = platform::install_shell_actions("/usr/bin/morvane");
    EXPECT_FALSE(installed.ok());
    EXPECT_TRUE(platform::reason(installed).contains(theirs)) << installed.error();
    EXPECT_FALSE(platform::remove_shell_actions().ok()) << "the broken actions file is reported";
    // Compared after both installing and removing, so neither may have written to these files.
    EXPECT_EQ(ScratchDir::read(theirs), "#!/bin/sh\necho mine\n");
    EXPECT_EQ(ScratchDir::read(broken_uca), "<actions><action>");
}

}  // namespace
