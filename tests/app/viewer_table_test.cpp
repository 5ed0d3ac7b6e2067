// The viewer table drives opening by kind, decrypting to memory and the
// browser's kind line: every row is walked through the program.

#include "app/open_by_kind.h"
#include "browser/browser_rules.h"
#include "decrypt_fixture.h"
#include "links/viewer_table.h"
#include "support/passwords.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using links::ViewerKind;
using links::ViewerRow;

// What the recording viewers note when a file of the kind is opened from
// the disk.
QString recorded_as(ViewerKind kind)
{
    // There is no default case, so a compiler can warn about a kind left out here. Such a kind
    // ends in the empty string below, which RowsAreConsistent rejects.
    switch (kind) {
    case ViewerKind::Images:
        return QStringLiteral("images");
    case ViewerKind::Text:
        return QStringLiteral("text");
    case ViewerKind::Web:
        return QStringLiteral("web");
    case ViewerKind::Media:
        return QStringLiteral("media");
    case ViewerKind::Archive:
        return QStringLiteral("archive");
    }
    return QString();
}

// A string_view need not end in a zero, so its length is passed along with its data.
QString ext_of(std::string_view e)
{
    return QString::fromLatin1(e.data(), qsizetype(e.size()));
}

TEST(ViewerTable, RowsAreConsistent)
{
    // Lives across all rows, so an extension repeated in another row is caught as well as one
    // repeated in its own. It holds views and no copies, and so relies on the table's text staying
    // in place.
    std::set<std::string_view> seen;
    for (const ViewerRow &row : links::viewer_table()) {
        SCOPED_TRACE(int(row.kind));
        EXPECT_FALSE(row.extensions.empty());
        EXPECT_FALSE(recorded_as(row.kind).isEmpty()) << "a kind this test does not know";
        EXPECT_NE(row.open, nullptr);
        // A memory opener is reached only for kinds decrypted to memory.
        EXPECT_TRUE(!row.open_memory || row.viewable_in_memory);
        // One row per extension: a second one would never be reached.
        for (std::string_view e : row.extensions) {
            EXPECT_TRUE(seen.insert(e).second) << e;
            // Addresses are compared, because the lookup must give the table's own row and not a
            // copy. The next line asks the same in upper case, as the case of an extension must
            // not matter.
            EXPECT_EQ(links::viewer_row(ext_of(e)), &row) << e;
            EXPECT_EQ(links::viewer_row(ext_of(e).toUpper()), &row) << e;
        }
        // Narrow extensions are a part of the row's own extensions. One that is missing there
        // would not lead back to this row.
        for (std::string_view e : row.narrow_extensions)
            EXPECT_EQ(links::viewer_row(ext_of(e)), &row) << "a narrower label outside its row: " << e;
    }
    // The last entry has no dot: a lookup needs the extension with its dot, so txt finds nothing.
    for (const char *other : {"", ".", ".doc", ".mvn", ".mvo", ".exe", "txt"})
        EXPECT_EQ(links::viewer_row(QString::fromLatin1(other)), nullptr) << other;
}

// Adds a restart with all viewers present to the decrypting fixture, whose program, viewers and
// prompter the tests below share.
class ViewerTableTest : public decrypt_test::DecryptWindowTest {
protected:
    // The program again, with every viewer there (the web viewer is looked
    // for when the program starts).
    void every_viewer()
    {
        close_program();
        viewers.kinds = {true, true, true, true, true, true, true};
        make_program(app::CommandLine({QStringLiteral("--")}, files.path()));
        // The windows were connected to the program that was just closed, so the new one must be
        // connected again before a test opens a file.
        app::connect_windows(*program, windows);
    }
};

TEST_F(ViewerTableTest, EachRowsExtensionsReachItsOpener)
{
    every_viewer();
    for (const ViewerRow &row : links::viewer_table()) {
        for (std::string_view e : row.extensions) {
            const QString name = QStringLiteral("file") + ext_of(e);
            SCOPED_TRACE(name.toStdString());
            const QString path = files.write(name, "contents");
            // The records are emptied for each file, so the one viewer found below belongs to this
            // extension.
            viewers.shown.clear();
            prompter.clear();
            EXPECT_EQ(program->commands().operate_on_file(path, false), 0);
            // Stops the test when nothing was shown, as the next line reads the first record.
            ASSERT_EQ(viewers.shown.size(), 1u);
            EXPECT_EQ(viewers.shown[0].kind, recorded_as(row.kind));
            EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join('\n').toStdString();
            QFile::remove(path);
        }
    }
}

TEST_F(ViewerTableTest, RowWithoutItsViewerEndsInTheChoice)
{
    for (const ViewerRow &row : links::viewer_table()) {
        // Called inside the loop because the row before has switched its viewer off. Without it
        // the missing viewers would add up from row to row.
        every_viewer();
        // row.viewer is a pointer to a member, so the table itself names the flag to switch off
        // and the test needs no list of its own.
        viewers.kinds.*row.viewer = false;
        // One extension is enough here, since the missing viewer belongs to the row. Taking the
        // first relies on no row being empty, which RowsAreConsistent checks.
        const QString path = files.write(QStringLiteral("file") + ext_of(row.extensions[0]), "contents");
        SCOPED_TRACE(path.toStdString());
        viewers.shown.clear();
        prompter.clear();
        program->commands().operate_on_file(path, false);
        EXPECT_TRUE(viewers.shown.empty());
        EXPECT_EQ(dialogs().size(), 1) << dialogs().join('\n').toStdString();
        QFile::remove(path);
    }
}

TEST_F(ViewerTableTest, DecryptToMemoryAcceptsTheViewableRowsOnly)
{
    every_viewer();
    // The expected answers come from the table itself. The four extensions added after it are
    // expected to be refused.
    std::vector<std::pair<QString, bool>> cases;  // inner extension, viewable in memory
    for (const ViewerRow &row : links::viewer_table())
        for (std::string_view e : row.extensions)
            cases.emplace_back(ext_of(e), row.viewable_in_memory);
    for (const char *other : {".doc", ".exe", ".mvo", ".pdf"})
        cases.emplace_back(QString::fromLatin1(other), false);

    app::OpenFacts facts;
    for (const auto &[ext, viewable] : cases) {
        // The container's name carries both extensions: for .txt it is innertxt with its dot kept,
        // inner.txt.mvn, and .txt is what the call must report back.
        const QString name = QStringLiteral("inner") + ext + QStringLiteral(".mvn");
        SCOPED_TRACE(name.toStdString());
        const QString c = container(name, "contents");
        viewers.shown.clear();
        prompter.clear();
        QString inner;
        QByteArray stream;
        const int result =
            program->commands().decrypt_to_memory(c, inner, test_support::password(QStringLiteral("pw")), stream, true);
        // The inner extension is reported for refused kinds too, and the message below names it.
        EXPECT_EQ(inner, ext);
        if (viewable) {
            EXPECT_EQ(result, app::memory_ok);
            ASSERT_EQ(viewers.shown.size(), 1u) << "shown from memory, or as a thumbnail";
            // The viewer gets the decrypted bytes themselves, which shows that the container's
            // contents arrived unchanged.
            EXPECT_EQ(viewers.shown[0].contents, QByteArray("contents"));
            EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('|').toStdString();
        } else {
            EXPECT_EQ(result, app::memory_not_viewable);
            // A refusal must not show anything first; the box is the sole sign the user gets.
            EXPECT_TRUE(viewers.shown.empty());
            EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("This type of file: ") + ext +
                                                        QStringLiteral(" cannot be viewed in memory.")});
        }
        // Opening the container takes the memory road for the same kinds.
        const app::OpenWay way = app::way_for_file(c, facts);
        // Any way other than the one to a file counts as the memory road here, so this check does
        // not tell those ways apart.
        EXPECT_EQ(way != app::OpenWay::ContainerToFile, viewable);
        QFile::remove(c);
    }
}

TEST(ViewerTable, BrowserKindFollowsTheRows)
{
    for (const ViewerRow &row : links::viewer_table()) {
        for (std::string_view e : row.extensions) {
            SCOPED_TRACE(std::string(e));
            // An extension in the narrow list takes the narrower label, and the others take the
            // label of their row.
            const bool narrow =
                std::find(row.narrow_extensions.begin(), row.narrow_extensions.end(), e) != row.narrow_extensions.end();
            const links::KindLabel label = narrow ? row.narrow_label : row.label;
            const browser::Kind k = browser::kind_of(ext_of(e), false, false, false);
            // A label may have no text at all. The kind's text is then empty, and so is the kind
            // line, without a lone "File." in it.
            EXPECT_EQ(k.text, label.text ? QString::fromLatin1(label.text) : QString());
            EXPECT_EQ(k.code, label.code);
            EXPECT_EQ(k.archive, row.kind == ViewerKind::Archive);
            // "File." is joined on without a space, so a space between the two words has to come
            // from the label's text.
            EXPECT_EQ(browser::kind_line(k, false), label.text ? QString::fromLatin1(label.text) + "File." : QString());
        }
    }
    // An extension outside the table gets no text and the code -1.
    const browser::Kind none = browser::kind_of(QStringLiteral(".doc"), false, false, false);
    EXPECT_TRUE(none.text.isEmpty());
    EXPECT_EQ(none.code, -1);
}

}  // namespace
