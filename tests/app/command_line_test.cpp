/*
 * Checks how a parameter list and a start folder turn into a StartRequest: the kind of start, the
 * run it triggers, and the items, folder, file and extension that go with it. A fixture fills a
 * scratch folder with files the parser can really find, and a table of starts is run against it,
 * with "$" in parameters and expected paths replaced by the folder's path. Two shorter tests cover
 * the reset switches and the folder and extension helpers.
 */
#include "app/command_line.h"

#include "support/test_dirs.h"
#include "utilities/path_parts.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using app::CommandLine;
using app::StartRequest;
using Kind = StartRequest::Kind;
using Run = StartRequest::Run;

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table depends on these names: the extensions decide what a single file triggers,
        // "noext" covers an empty extension and "Upper.TXT" the letter case. "missing.txt" and
        // "gone.txt" appear in the table as files that do not exist, so they must not be added
        // here.
        for (const char *name : {"a.txt", "b.mvn", "c.mvo", "d.cmp", "noext", "Sub/Upper.TXT", "Sub/x.txt"})
            dir.write(QString::fromLatin1(name), "x");
    }
    // "$" stands for the scratch folder.
    QString expand(const QString &s) const
    {
        // replace() changes the string in place, so it works on a copy. Nothing is put between the
        // folder and the rest: "$a.txt" names a file in the folder because dir.path() ends in a
        // slash.
        QString r = s;
        return r.replace(QLatin1Char('$'), dir.path());
    }
    QStringList expand(const QStringList &l) const
    {
        QStringList r;
        for (const QString &s : l)
            r << expand(s);
        return r;
    }
    test_support::ScratchDir dir;
};

// One start. The parameters and the start folder go in, the other fields are the request expected
// back; an empty string there means the request must leave that field empty.
struct Row {
    const char *what;
    QStringList params;
    const char *cwd;  // relative to the scratch folder
    Kind kind;
    Run run;
    QStringList items;  // "$"-expanded paths; a trailing "/" marks a folder
    const char *folder;
    const char *file;
    const char *extension;
};

TEST_F(CommandLineTest, Grammar)
{
    // The expected folder of a selection follows its last item as typed: "./x.txt ../noext"
    // started in Sub gives "$", "Sub" gives "$" and "Sub/" gives "$Sub/". Items are not checked
    // for existence, as "missing.txt" shows, whereas a missing single file gives Kind::Nothing.
    const Row rows[] = {
        {"no parameter", {}, "", Kind::Nothing, Run::None, {}, "", "", ""},
        {"e with files", {"e", "a.txt", "noext"}, "", Kind::Several, Run::Encrypt, {"$a.txt", "$noext"}, "$", "", ""},
        {"E is not the switch", {"E", "a.txt", "noext"}, "", Kind::Several, Run::None, {"$a.txt", "$noext"}, "", "", ""},
        {"D is not the switch", {"D", "b.mvn"}, "", Kind::Several, Run::None, {"$b.mvn"}, "", "", ""},
        {"d with a container", {"d", "b.mvn"}, "", Kind::Several, Run::Decrypt, {"$b.mvn"}, "$", "", ""},
        {"e with a folder last", {"e", "a.txt", "Sub"}, "", Kind::Several, Run::Encrypt, {"$a.txt", "$Sub/"}, "$", "", ""},
        {"e with a folder and slash", {"e", "Sub/"}, "", Kind::Several, Run::Encrypt, {"$Sub/"}, "$Sub/", "", ""},
        {"other switch only selects", {"x", "missing.txt"}, "", Kind::Several, Run::None, {"$missing.txt"}, "", "", ""},
        {"/del with a second item", {"/del", "a.txt"}, "", Kind::Several, Run::None, {"$a.txt"}, "", "", ""},
        {"a single folder", {"Sub"}, "", Kind::Several, Run::None, {}, "", "", ""},
        {"single file encrypts", {"a.txt"}, "", Kind::SingleFile, Run::Encrypt, {}, "$", "$a.txt", ".txt"},
        {"single container decrypts", {"b.mvn"}, "", Kind::SingleFile, Run::Decrypt, {}, "$", "$b.mvn", ".mvn"},
        {"single old file: notice", {"c.mvo"}, "", Kind::SingleFile, Run::OldFormatNotice, {}, "$", "$c.mvo", ".mvo"},
        {"single archive opens", {"d.cmp"}, "", Kind::SingleFile, Run::OpenArchive, {}, "$", "$d.cmp", ".cmp"},
        {"no extension encrypts", {"noext"}, "", Kind::SingleFile, Run::Encrypt, {}, "$", "$noext", ""},
        {"spelling kept, extension lowered", {"Sub/Upper.TXT"}, "", Kind::SingleFile, Run::Encrypt, {}, "$Sub/", "$Sub/Upper.TXT", ".txt"},
        {"relative to the start folder", {"../a.txt"}, "Sub", Kind::SingleFile, Run::Encrypt, {}, "$", "$a.txt", ".txt"},
        {"relative items", {"e", "./x.txt", "../noext"}, "Sub", Kind::Several, Run::Encrypt, {"$Sub/x.txt", "$noext"}, "$", "", ""},
        {"absolute path", {"$a.txt"}, "Sub", Kind::SingleFile, Run::Encrypt, {}, "$", "$a.txt", ".txt"},
        {"e alone", {"e"}, "", Kind::Nothing, Run::None, {}, "", "", ""},
        {"/del alone", {"/del"}, "", Kind::Nothing, Run::None, {}, "", "", ""},
        {"missing single file", {"gone.txt"}, "", Kind::Nothing, Run::None, {}, "", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Parameters are expanded as well, which makes "$a.txt" an absolute path. An empty cwd
        // starts in the scratch folder itself.
        const CommandLine cl(expand(row.params), dir.path() + QString::fromLatin1(row.cwd));
        const StartRequest r = cl.request();
        EXPECT_EQ(r.kind, row.kind);
        EXPECT_EQ(r.run, row.run);
        QStringList items;
        for (const auto &item : r.items) {
            items << item.path;
            EXPECT_EQ(item.folder, item.path.endsWith(QLatin1Char('/'))) << item.path.toStdString();
        }
        EXPECT_EQ(items, expand(row.items));
        EXPECT_EQ(r.folder, expand(QString::fromLatin1(row.folder)));
        EXPECT_EQ(r.file, expand(QString::fromLatin1(row.file)));
        EXPECT_EQ(r.extension, QString::fromLatin1(row.extension));
        // A start that merely selects files, or has nothing to do, must leave show_window false.
        EXPECT_EQ(r.show_window, r.run != Run::None);
    }
}

// A reset switch counts when it is the sole parameter and in lower case. With a second parameter
// neither flag is set, even if both parameters are switches.
TEST_F(CommandLineTest, ResetSwitchesOnlyAlone)
{
    struct {
        QStringList params;
        bool del, clr;
    } rows[] = {
        {{"/del"}, true, false},
        {{"/clr"}, false, true},
        {{"/DEL"}, false, false},
        {{"/del", "a.txt"}, false, false},
        {{"/clr", "/del"}, false, false},
        {{}, false, false},
    };
    for (const auto &row : rows) {
        const CommandLine cl(row.params, dir.path());
        EXPECT_EQ(cl.reset_del(), row.del) << row.params.join(' ').toStdString();
        EXPECT_EQ(cl.reset_clr(), row.clr) << row.params.join(' ').toStdString();
    }
}

TEST(CommandLineParts, FolderAndExtension)
{
    EXPECT_EQ(utilities::folder_part(QStringLiteral("/a/b")), QStringLiteral("/a/"));
    EXPECT_EQ(utilities::folder_part(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
    // The dot belongs to the folder "x.y", so the file has no extension. In the next case the text
    // after the last dot counts, in lower case.
    EXPECT_EQ(CommandLine::extension_of(QStringLiteral("/x.y/name")), QString());
    EXPECT_EQ(CommandLine::extension_of(QStringLiteral("/x/a.tar.MVN")), QStringLiteral(".mvn"));
    EXPECT_EQ(CommandLine::from_arguments({QStringLiteral("prog"), QStringLiteral("e")}, QStringLiteral("/")).parameters(),
              QStringList{QStringLiteral("e")});
}

}  // namespace
