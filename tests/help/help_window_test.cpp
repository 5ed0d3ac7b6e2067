/*
 * Runs the real help window on a scratch copy of the built collection and checks that ids, window
 * classes, links, contents, index and search all end at pages that exist. The fixture points
 * XDG_CACHE_HOME at a scratch folder, makes the working copy and opens it in a window of its own.
 * The last two tests go without the fixture: one feeds small text files to the copying step, the
 * other opens the window through the module loader. The environment variable is shared by the
 * whole process, so whoever changes it puts the saved value back at the end.
 */
#include "help/help_entries.h"
#include "help/help_module.h"
#include "help/help_pages.h"
#include "help/help_window.h"
#include "support/controls.h"
#include "support/test_dirs.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The path is a macro given by the build and has to expand to a string literal, since
// QStringLiteral takes nothing else.
const QString kCollection = QStringLiteral(MORVANE_HELP_COLLECTION);

// The anchors ("id" attributes) of a page's HTML.
QStringList anchors_of(const QByteArray &html)
{
    QStringList ids;
    // The word boundary keeps names that merely end in "id" out: id="cipher" gives cipher, while
    // grid="x" gives nothing.
    static const QRegularExpression id(QStringLiteral("\\bid=\"([^\"]+)\""));
    for (const QRegularExpressionMatch &m : id.globalMatch(QString::fromUtf8(html)))
        ids << m.captured(1);
    return ids;
}

// Whether page ("a.html#b") exists in the window's collection with its anchor.
::testing::AssertionResult reaches(const Thelp_frm &w, const QString &page)
{
    // The address goes in with its anchor still attached, so page_data has to find "a.html" when
    // asked for "a.html#b". Empty data counts as a missing page.
    const QByteArray html = w.page_data(page);
    if (html.isEmpty())
        return ::testing::AssertionFailure() << page.toStdString() << " is not in the collection";
    // Section 1 is what follows the first '#': "options-advanced.html#cipher" gives "cipher".
    // "encrypt.html" gives an empty string, and then the page alone is enough.
    const QString anchor = page.section(QLatin1Char('#'), 1);
    if (!anchor.isEmpty() && !anchors_of(html).contains(anchor))
        return ::testing::AssertionFailure() << page.toStdString() << " has no such anchor";
    return ::testing::AssertionSuccess();
}

// The help window on a private working copy of the built collection.
class HelpWindowTest : public ::testing::Test {
protected:
    // The window member is already constructed when this runs; only the copy and the opening come
    // after the cache folder has moved. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        saved_cache_ = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        ASSERT_TRUE(QFileInfo(kCollection).isFile()) << kCollection.toStdString();
        copy = settings::help_working_copy(kCollection, cache.path() + "help");
        ASSERT_FALSE(copy.isEmpty());
        ASSERT_TRUE(w.open(copy));
    }
    // Runs before the members are destroyed, so the loader is still there to close its window.
    void TearDown() override
    {
        settings::close_help_window(help_module);
        qputenv("XDG_CACHE_HOME", saved_cache_);
    }

    // Members are destroyed in reverse order, so the window goes before the scratch folder that
    // holds its open collection.
    test_support::ScratchDir cache;
    QString copy;
    Thelp_frm w;
    settings::HelpLoader help_module;

private:
    QByteArray saved_cache_;
};

TEST_F(HelpWindowTest, EveryHelpIdAndWindowReachesAPageWithItsAnchor)
{
    // Every live-help entry, and every id a control may carry without one.
    for (const settings::HelpEntry &e : settings::help_entries())
        EXPECT_FALSE(settings::help_page_of_id(e.id).isEmpty()) << e.id;
    // This list gets the stricter check: the page must be in the collection and hold the anchor,
    // where the entries above only need some page name.
    for (int id : settings::help_ids_with_pages())
        EXPECT_TRUE(reaches(w, settings::help_page_of_id(id))) << id;
    for (const QString &name : settings::window_classes_with_pages())
        EXPECT_TRUE(reaches(w, settings::help_page_of_window_class(name))) << name.toStdString();
    // Ids without a page give an empty name, not the first page; 22 lies in a gap between the
    // live-help ids 21 and 25.
    EXPECT_TRUE(settings::help_page_of_id(0).isEmpty());
    EXPECT_TRUE(settings::help_page_of_id(22).isEmpty());
    EXPECT_TRUE(reaches(w, QString::fromLatin1(settings::kHelpFirstPage)));
}

TEST_F(HelpWindowTest, EveryLinkOfEveryPageReachesAPageAndAnchor)
{
    const QStringList pages = w.pages();
    // A floor on the page count, because the loop below would pass without checking anything if
    // the list were empty.
    ASSERT_GE(pages.size(), 40);
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    int links = 0;
    for (const QString &page : pages) {
        const QString html = QString::fromUtf8(w.page_data(page));
        EXPECT_TRUE(html.contains(QStringLiteral("<title>"))) << page.toStdString();
        for (const QRegularExpressionMatch &m : href.globalMatch(html)) {
            QString target = m.captured(1);
            // Style sheets are linked by href too but are not pages, so they are neither looked up
            // nor counted.
            if (target.endsWith(QLatin1String(".css")))
                continue;
            // A link within the page has no file name: "#cipher" found in options-advanced.html
            // becomes "options-advanced.html#cipher".
            if (target.startsWith(QLatin1Char('#')))
                target = page + target;
            EXPECT_TRUE(reaches(w, target)) << "from " << page.toStdString();
            ++links;
        }
    }
    // Shows that the pattern really matched links; with none found, every check above would be
    // skipped and the test would still pass.
    EXPECT_GT(links, 150);
}

TEST_F(HelpWindowTest, PagesLinksBackAndForward)
{
    ASSERT_TRUE(w.show_page(QStringLiteral("encrypt.html")));
    EXPECT_EQ(w.current_page(), "encrypt.html");
    // The first page opened has nothing before it, so there is no way back yet.
    EXPECT_FALSE(control<QAction>(&w, "back_act")->isEnabled());
    auto *page_view = control<settings::HelpPageView>(&w, "page_view");
    EXPECT_TRUE(page_view->toPlainText().startsWith("Encrypting files"));

    // A link as the page has it: relative, with an anchor.
    page_view->setSource(QUrl(QStringLiteral("options-advanced.html#cipher")));
    // The link was followed in the view, not through show_page, so the window's current page has
    // to keep up with the view and keep the anchor.
    EXPECT_EQ(w.current_page(), "options-advanced.html#cipher");
    EXPECT_TRUE(control<QAction>(&w, "back_act")->isEnabled());

    control<QAction>(&w, "back_act")->trigger();
    EXPECT_EQ(w.current_page(), "encrypt.html");
    EXPECT_TRUE(control<QAction>(&w, "forward_act")->isEnabled());
    control<QAction>(&w, "forward_act")->trigger();
    EXPECT_EQ(w.current_page(), "options-advanced.html#cipher");

    control<QAction>(&w, "home_act")->trigger();
    EXPECT_EQ(w.current_page(), "index.html");

    // A refused page returns false and leaves the shown page alone. Falling back to the first page
    // is the business of show_help, not of show_page.
    EXPECT_FALSE(w.show_page(QStringLiteral("no-such-page.html")));
    EXPECT_EQ(w.current_page(), "index.html");
}

TEST_F(HelpWindowTest, ContentsAndIndex)
{
    auto *contents = w.findChild<QTreeView *>(QStringLiteral("contents"));
    ASSERT_NE(contents, nullptr);
    // The tree is filled while the event loop runs, so the rows are awaited for up to 20 seconds.
    // Model indexes are taken only afterwards, as filling the model could invalidate earlier ones.
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents->model()->rowCount() > 0; }, 20000));
    const QModelIndex first = contents->model()->index(0, 0);
    EXPECT_EQ(first.data().toString(), "Morvane Help");
    EXPECT_GE(contents->model()->rowCount(first), 5);
    // A click on a page of the tree opens it.
    const QModelIndex group = contents->model()->index(1, 0, first);  // "Commands"
    const QModelIndex page = contents->model()->index(0, 0, group);
    EXPECT_EQ(page.data().toString(), "Encrypting files");
    // The signal is emitted directly, so the test does not depend on whether the platform
    // activates on a single or a double click.
    emit contents->activated(page);
    EXPECT_EQ(w.current_page(), "encrypt.html");

    auto *index = w.findChild<QAbstractItemView *>(QStringLiteral("index"));
    ASSERT_NE(index, nullptr);
    // The keyword list is awaited separately from the tree, and unfiltered, so that the filter
    // below has a full list to narrow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return index->model()->rowCount() > 100; }, 20000));
    // Part of a keyword is enough: the filter must leave at least one row, and Return in the
    // filter field opens the page for it.
    control<QLineEdit>(&w, "index_filter")->setText(QStringLiteral("raisepo"));
    ASSERT_GE(index->model()->rowCount(), 1);
    QTest::keyClick(control<QLineEdit>(&w, "index_filter"), Qt::Key_Return);
    EXPECT_EQ(w.current_page(), "app-lock.html");
}

// Each message that sends the user to the help file, the words the user
// would search for, and the page that must answer.
TEST_F(HelpWindowTest, MessagesThatPointToTheHelpFileFindTheirPage)
{
    // Only words is searched for; message just labels a failure, and page is the expected answer.
    struct Case {
        const char *message;
        const char *words;
        const char *page;
    } cases[] = {
        {"If this file was created with a version of MVN lower than 4.0 ... See the help file for more information "
         "about the new file format.",
         "file format", "container-format.html"},
        {"The file can only be decrypted in Compatibility mode. For more information see the help file.",
         "compatibility mode", "compatibility.html"},
        {"Start all encrpytion threads at once. (see the help file for more information.", "threads at once",
         "threads.html"},
        {"You can only send mail from within the MVN application if a default mail program is set on this desktop. "
         "See the help file for more information.",
         "default mail program", "mail.html"},
    };
    w.show();
    for (const Case &c : cases) {
        EXPECT_TRUE(reaches(w, QString::fromLatin1(c.page))) << c.message;
        // A new spy for each case, connected before the search starts. wait counts only signals
        // that arrive while it waits, so search_done has to come from the event loop after search
        // has returned.
        QSignalSpy done(&w, &Thelp_frm::search_done);
        w.search(QString::fromLatin1(c.words));
        ASSERT_TRUE(done.wait(30000)) << c.words;
        const QStringList found = w.search_results();
        ASSERT_FALSE(found.isEmpty()) << c.words;
        // The page may rank anywhere in the first three results; mid copes with a shorter list.
        EXPECT_TRUE(found.mid(0, 3).contains(QString::fromLatin1(c.page)))
            << c.words << ": " << found.join(' ').toStdString();
    }
}

TEST(HelpWorkingCopy, CopiesOnceAndAgainWhenTheShippedFilesChange)
{
    test_support::ScratchDir shipped;
    settings::HelpLoader help_module;
    test_support::ScratchDir cache;
    const QString folder = cache.path() + "help";
    // With no collection file there is nothing to copy, and the empty path reports it.
    EXPECT_TRUE(settings::help_working_copy(shipped.file("Morvane.qhc"), folder).isEmpty());

    const QString qhc = shipped.write("Morvane.qhc", "collection one");
    // The collection alone is not enough: both files must be there before a path is returned.
    EXPECT_TRUE(settings::help_working_copy(qhc, folder).isEmpty()) << "the help file is missing";
    shipped.write("Morvane.qch", "pages one");
    const QString copy = settings::help_working_copy(qhc, folder);
    ASSERT_EQ(copy, folder + "/Morvane.qhc");
    EXPECT_EQ(test_support::ScratchDir::read(copy), "collection one");
    EXPECT_EQ(test_support::ScratchDir::read(folder + "/Morvane.qch"), "pages one");

    // An index beside an unchanged copy stays; a new help file drops it.
    QDir().mkpath(folder + "/.Morvane/fts");
    // The second call finds both files unchanged and must leave the folder alone, or a search
    // index would be lost at each start.
    EXPECT_EQ(settings::help_working_copy(qhc, folder), copy);
    EXPECT_TRUE(QFileInfo(folder + "/.Morvane/fts").isDir());
    shipped.write("Morvane.qch", "pages two, longer");
    // The new text is 17 bytes against 9, so the change shows in the size even if both writes
    // carry the same file time.
    EXPECT_EQ(settings::help_working_copy(qhc, folder), copy);
    EXPECT_EQ(test_support::ScratchDir::read(folder + "/Morvane.qch"), "pages two, longer");
    // The whole index folder goes, not just its fts part, since it described the old pages.
    EXPECT_FALSE(QFileInfo(folder + "/.Morvane").exists());
    // Hidden files are counted as well, so a leftover temporary file with a leading dot would show
    // up; only the .qhc and .qch may remain.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no part files are left";
}

TEST(HelpShow, OpensTheOneWindowAndRefusesAMissingOrBrokenCollection)
{
    test_support::ScratchDir cache;
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    test_support::ScratchDir shipped;
    settings::HelpLoader help_module;

    EXPECT_FALSE(settings::show_help(shipped.file("Morvane.qhc"), "encrypt.html", help_module));
    EXPECT_EQ(settings::help_window(help_module), nullptr);
    shipped.write("Morvane.qhc", "not a collection");
    shipped.write("Morvane.qch", "not a help file");
    // Both files now exist and can be copied, as the copying test does with plain text, so this
    // refusal has to come from opening them. No half-opened window may stay behind.
    EXPECT_FALSE(settings::show_help(shipped.file("Morvane.qhc"), "encrypt.html", help_module));
    EXPECT_EQ(settings::help_window(help_module), nullptr);

    ASSERT_TRUE(settings::show_help(kCollection, "wipe.html", help_module));
    auto *w = qobject_cast<Thelp_frm *>(settings::help_window(help_module));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->current_page(), "wipe.html");
    // The window works on the copy in the cache folder, so the shipped collection is not the one
    // it opens.
    EXPECT_TRUE(w->collection().startsWith(cache.path())) << w->collection().toStdString();
    // A page the collection lacks shows the first page.
    ASSERT_TRUE(settings::show_help(kCollection, "gone.html", help_module));
    // The same pointer shows that a second call reuses the open window and only changes its page.
    EXPECT_EQ(settings::help_window(help_module), w);
    EXPECT_EQ(w->current_page(), "index.html");
    // Closed while the cache variable still points at the scratch folder and the loader still
    // exists.
    settings::close_help_window(help_module);
    EXPECT_EQ(settings::help_window(help_module), nullptr);
    qputenv("XDG_CACHE_HOME", saved);
}

}  // namespace
