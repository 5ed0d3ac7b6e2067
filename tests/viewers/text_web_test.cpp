/*
 * Tests the text viewer and the web viewer from the outside, by opening files from a scratch
 * directory and reading back the texts of named controls. Message boxes and beeps land in a
 * scripted prompter, where the text viewer's tests check them. Windows that delete themselves on
 * close do so through a posted event, so some tests flush the deferred deletes by hand before they
 * look for what is left. A modal call blocks its caller, so a timer queued beforehand inspects the
 * window and closes it.
 */
#include "platform/prompter.h"
#include "support/controls.h"
#include "support/test_dirs.h"
#include "viewers/file_viewers.h"
#include "viewers/text_form.h"
#include "viewers/web_form.h"
#include "run_script.h"
#include "wait_for.h"

#include "settings/program_settings.h"
#include "support/run_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QTextCursor>
#include <QWebEngineView>

namespace {

using test_support::IsolatedEnvironment;
using test_support::ScratchDir;

// GoogleTest builds this anew for each test, so the prompter starts out empty. Viewers made on a
// test's stack are destroyed before the settings and the prompter they were constructed with.
class TextViewer : public ::testing::Test {
protected:
    test_support::RunSettings run_settings;
    IsolatedEnvironment env;
    ScratchDir dir;
    platform::ScriptedPrompter prompter;
};

// The byte E9 is read as Latin-1 and shows as an accented e; 8 + 1 + 4 + 1 bytes make the 14 in
// the panel. The true given to load makes the viewer the owner of the file, so close removes it at
// once, before the window object itself is deleted.
TEST_F(TextViewer, ShowsBytesAndWipesItsCopyAtClose)
{
    const QString copy = dir.write("~@~!1_notes.txt", QByteArray("line one\nCaf\xe9\n"));
    QPointer<Ttext_frm> v = new Ttext_frm(run_settings, prompter);
    v->show();
    v->load(copy, true);
    EXPECT_TRUE(prompter.box_texts().isEmpty());
    EXPECT_EQ(control<QPlainTextEdit>(v, "re1")->toPlainText(), QStringLiteral("line one\nCaf\u00e9\n"));
    EXPECT_EQ(control<QLabel>(v, "sb1_name")->text(), "notes.txt");  // the name the user knows, not the copy's
    EXPECT_EQ(control<QLabel>(v, "sb1_length")->text(), "14 bytes");
    EXPECT_TRUE(QFile::exists(copy));
    v->close();
    EXPECT_FALSE(QFile::exists(copy));
    // The test runs no event loop of its own, so the deletion posted by close is flushed here; the
    // QPointer then turns null by itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(v.isNull());
}

TEST_F(TextViewer, ShowsLinesModallyUntilClosed)
{
    QString text, panel0, panel1;
    bool modal = false;
    // The modal call below returns only after its window closes, so this has to be queued first
    // and fires while that call is running. It copies what it sees into the locals for the checks
    // afterwards, and its close is what lets the call return.
    QTimer::singleShot(0, [&] {
        // The link hands out no pointer to its window, so it is found by type among the top-level
        // widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<Ttext_frm *>(w); t && t->isVisible()) {
                text = control<QPlainTextEdit>(t, "re1")->toPlainText();
                panel0 = control<QLabel>(t, "sb1_name")->text();
                panel1 = control<QLabel>(t, "sb1_length")->text();
                modal = QApplication::activeModalWidget() == t;
                t->close();
            }
    });
    viewers::FileViewers link{run_settings, prompter};
    // The entries are joined with single line feeds and none follows the last, so the empty second
    // entry becomes a blank line. The two captions appear where a file's name and length would.
    link.show_text_lines({"first", "", "3> /a/b.txt"}, "1 files in the SFX", "pack.exe", true);
    EXPECT_EQ(text, "first\n\n3> /a/b.txt");
    EXPECT_EQ(panel0, "1 files in the SFX");
    EXPECT_EQ(panel1, "pack.exe");
    EXPECT_TRUE(modal);
    EXPECT_TRUE(prompter.box_texts().isEmpty());
}

// A size below 200 x 130 in either direction is turned down whole, not clamped: asking for 199 x
// 300 leaves 400 x 300, where clamping would give 200 x 300. A refusal beeps once, even when both
// directions are too small.
TEST_F(TextViewer, RefusesSizesBelowItsMinimumWithABeep)
{
    Ttext_frm v(run_settings, prompter);
    v.show();
    v.resize(400, 300);
    ASSERT_EQ(v.size(), QSize(400, 300));
    // The rows share one window, so their order matters: the refusals expect the 400 x 300 set
    // above, and the accepted sizes come last because they change it.
    const struct {
        QSize asked;
        QSize after;
        int beeps;
    } cases[] = {
        {{199, 300}, {400, 300}, 1},
        {{400, 129}, {400, 300}, 1},
        {{50, 50}, {400, 300}, 1},
        {{200, 130}, {200, 130}, 0},
        {{500, 350}, {500, 350}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.width() << "x" << c.asked.height());
        prompter.clear();
        v.resize(c.asked);
        QCoreApplication::processEvents();
        EXPECT_EQ(v.size(), c.after);
        EXPECT_EQ(prompter.beeps(), c.beeps);
    }
}

// The editor keeps a line end as one character whatever the file had, so the count cannot come
// from the shown text alone. For mixed.txt it is 3 + 2 + 3 + 1 + 5 = 14, each line end counted at
// its own length.
TEST_F(TextViewer, CountsOneCharacterPerByteWhateverTheLineEnds)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QString count;
    } cases[] = {
        {"lf.txt", "one\ntwo\n", "8 bytes"},
        {"crlf.txt", "one\r\ntwo\r\n", "10 bytes"},
        {"mixed.txt", "one\r\ntwo\nthree", "14 bytes"},
        {"long.txt", QByteArray(1200, 'x') + "\r\n", "1,202 bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ttext_frm v(run_settings, prompter);
        v.load(dir.write(c.name, c.bytes), false);
        EXPECT_EQ(control<QLabel>(&v, "sb1_name")->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(control<QLabel>(&v, "sb1_length")->text(), c.count);
    }
    // An edit counts the lines of a CR LF file as they would be written.
    Ttext_frm v(run_settings, prompter);
    // The file has 8 bytes. The inserted letter adds one and its line feed two, as it would be
    // written as CR LF, which makes 11 and not 10.
    v.load(dir.write("edit.txt", "ab\r\ncd\r\n"), false);
    control<QPlainTextEdit>(&v, "re1")->moveCursor(QTextCursor::End);
    control<QPlainTextEdit>(&v, "re1")->insertPlainText("e\n");
    EXPECT_EQ(control<QLabel>(&v, "sb1_length")->text(), "11 bytes");
}

// The tag ends at the first underscore after the prefix, so my_notes.txt keeps its own. Without
// the copy flag a name is left whole even if it looks tagged, and a tag with nothing behind it is
// shown as it is instead of an empty name.
TEST(ShownName, TemporaryCopiesShowTheNameAfterTheirTag)
{
    const struct {
        const char *path;
        bool copy;
        const char *shown;
    } cases[] = {
        {"/tmp/dovitemp-0/~@~!6059395244_report.txt", true, "report.txt"},
        {"/tmp/dovitemp-0/~@~!6059395244_my_notes.txt", true, "my_notes.txt"},
        {"/home/a/~@~!6059395244_report.txt", false, "~@~!6059395244_report.txt"},
        {"/home/a/report.txt", true, "report.txt"},
        {"/tmp/~@~!_", true, "~@~!_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(viewers::shown_name(c.path, c.copy), QString::fromLatin1(c.shown)) << c.path;
}

// In the text and box columns %1 stands for the file's path. An empty panel means that the length
// is not checked for that row, while an empty box means that no message may appear at all.
TEST_F(TextViewer, EmptyWrongKindAndUnreadableFiles)
{
    struct {
        const char *name;
        bool folder;
        QString text;
        QString panel;
        QString box;
    } cases[] = {
        {"empty.txt", false, "", "0 bytes", ""},
        {"picture.jpg", false, "", "", "The file:%1 has extension: .jpg\rThis is not a valid text file extension."},
        {"folder.txt", true, "Error while loading file: %1", "", "An error occured while reading the file:\r%1"},
    };
    for (const auto &c : cases) {
        prompter.clear();
        // For the folder row only a path is made here; the directory created under it has a text
        // extension, so it passes the extension check and fails on reading.
        const QString path = c.folder ? dir.file(c.name) : dir.write(c.name, QByteArray());
        if (c.folder)
            QDir().mkpath(path);
        QPointer<Ttext_frm> v = new Ttext_frm(run_settings, prompter);
        v->load(path, false);
        EXPECT_EQ(control<QPlainTextEdit>(v, "re1")->toPlainText(), c.text.contains("%1") ? c.text.arg(path) : c.text) << c.name;
        if (!c.panel.isEmpty()) {
            EXPECT_EQ(control<QLabel>(v, "sb1_length")->text(), c.panel) << c.name;
        }
        if (c.folder) {
            EXPECT_EQ(control<QLabel>(v, "sb1_name")->text(), "-");
        }
        EXPECT_EQ(prompter.box_texts(), c.box.isEmpty() ? QStringList() : QStringList{c.box.arg(path)}) << c.name;
        // Deleting directly runs the destructor at once, without close or a posted event, so the
        // file can be checked on the next line.
        delete v;
        EXPECT_TRUE(QFileInfo::exists(path)) << "a file the viewer does not own stays: " << c.name;
    }
}

// Ownership is taken even when load turns the file down with a message. The window is never shown
// or closed here, so the destructor alone has to remove the copy.
TEST_F(TextViewer, CopyThatCannotBeReadIsStillWiped)
{
    const QString copy = dir.write("~@~!2_bad.bin", QByteArray("x"));
    QPointer<Ttext_frm> v = new Ttext_frm(run_settings, prompter);
    v->load(copy, true);
    ASSERT_EQ(prompter.box_texts().size(), 1);
    delete v;
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(TextViewer, ModalViewerClosedWhileLoadingReturns)
{
    const QString log = dir.write("log.txt", "decryption log\n");
    QString shown;
    // Fires while show_text is still loading, which the placeholder text checked below proves: a
    // finished load would have shown the log's own line.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<Ttext_frm *>(w); t && t->isVisible()) {
                shown = control<QPlainTextEdit>(t, "re1")->toPlainText();
                t->close();
            }
    });
    // Closed while it loads: the load stops, the window goes, and the call
    // that waits for it returns.
    viewers::FileViewers link{run_settings, prompter};
    link.show_text(log, false, true);
    EXPECT_TRUE(shown.startsWith("LOADING FILE: " + log)) << shown.toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<Ttext_frm *>(w), nullptr);
    EXPECT_TRUE(QFile::exists(log));
}

class WebViewer : public ::testing::Test {
protected:
    ScratchDir dir;

    // Counts web windows whether visible or not, including the one under test, so callers compare
    // against a count taken earlier instead of a fixed number.
    int web_windows() const
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<Tweb_frm *>(w) != nullptr;
        return n;
    }
};

TEST_F(WebViewer, LoadsALocalPageAndRefusesNewWindowsUnlessAllowed)
{
    ASSERT_TRUE(web_viewer_available());
    const QString page = dir.write("page.html", "<html><head><title>Local page</title></head>"
                                                "<body><p id='p'>Hello from the page</p></body></html>");
    auto *v = new Tweb_frm;
    bool loaded = false, ok = false;
    // Connected before go_to so that the signal cannot be missed. The lambda writes to locals of
    // this test, so the viewer must not outlive it.
    QObject::connect(v, &Tweb_frm::page_loaded, [&](bool r) {
        loaded = true;
        ok = r;
    });
    v->show();
    v->go_to(page);
    ASSERT_TRUE(wait_for([&] { return loaded; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(control<QWebEngineView>(v, "wb1")->title(), "Local page");
    EXPECT_EQ(control<QLabel>(v, "Label1")->text(), "Complete");
    EXPECT_EQ(control<QLineEdit>(v, "ed1")->text(), QUrl::fromLocalFile(page).toDisplayString());
    EXPECT_EQ(run_script(*v, "document.getElementById('p').textContent").toString(), "Hello from the page");

    // The page's request reaches the viewer before the answer of a later
    // script does.
    const int before = web_windows();
    // The trailing 1 makes the script's result a plain number instead of whatever window.open
    // returns.
    run_script(*v, "window.open('about:blank'); 1");
    run_script(*v, "2");
    EXPECT_EQ(web_windows(), before) << "refused while the box is clear";
    control<QCheckBox>(v, "cb_allow_new_windows")->setChecked(true);
    run_script(*v, "window.open('about:blank'); 3");
    EXPECT_TRUE(wait_for([&] { return web_windows() == before + 1; }));
    // One more round trip gives a surplus window time to turn up, so the count below also catches
    // a request that opens two.
    run_script(*v, "4");
    EXPECT_EQ(web_windows(), before + 1);

    // Closes the first viewer and the one its page opened. The loop walks a list taken beforehand,
    // and the flush after it carries out the deletions still queued.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<Tweb_frm *>(w))
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
