// The help from the program's windows: every live-help number a control
// carries reaches a page of the built help collection, F1 opens the page
// of the control in focus, Contents and the Help buttons open their pages.

#include "app/browser_host.h"
#include "app/floating_icon.h"
#include "app/main_window.h"
#include "archive/compress_dlg_form.h"
#include "archive/archive_form.h"
#include "archive/mail_creation_form.h"
#include "browser/shelly_fame.h"
#include "main_window_fixture.h"
#include "help/help_module.h"
#include "help/help_pages.h"
#include "help/help_window.h"
#include "help/bubble_form.h"
#include "options/option_form.h"
#include "settings/super_pass_form.h"
#include "viewers/id3_set_form.h"
#include "viewers/panels_form.h"
#include "viewers/pic_form.h"
#include "viewers/view_bytes_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

// Tests that start the program with its real browser against copies of the built help files, then
// ask for help the way a user would. Two helpers carry most of the work: one puts a control in
// focus and presses F1, the other reads back the page the help window shows. The label test
// instead gathers the texts of live windows and menus and looks up in them what the help's HTML
// sources quote. The collected sets start empty in the test that uses them, while the options and
// help windows are shared through globals or the fixture and closed in TearDown.
const QString kBin = QStringLiteral(MORVANE_BIN_DIR "/");

// The live-help numbers of window and everything in it ("Tag", and the
// archive windows' "tag").
void collect_ids(QObject *window, std::set<int> &ids)
{
    // findChildren walks the whole tree below window but leaves out window itself, which can carry
    // a number too, so it is added by hand.
    QList<QObject *> all = window->findChildren<QObject *>();
    all << window;
    // An object without the property yields an invalid QVariant, whose toInt() is 0, so it is
    // skipped just like one numbered 0. Numbers shared by several controls merge in the set.
    for (QObject *o : all)
        for (const char *name : {"Tag", "tag"})
            if (const int id = o->property(name).toInt(); id != 0)
                ids.insert(id);
}

// Adds the help files, a private cache folder and the browser to the main window fixture. The
// options window is made by the tests that need it, but TearDown deletes it.
class HelpFromTheWindowsTest : public main_window_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Copies go into the scratch program folder, so a test can delete the collection without
        // touching the build's own. A failed copy ends SetUp here and the test body does not run.
        for (const char *name : {settings::kHelpCollection, settings::kHelpDocumentation})
            ASSERT_TRUE(QFile::copy(kBin + name, program_dir.file(name))) << name;
        saved_cache_ = qgetenv("XDG_CACHE_HOME");
        // Set before the program is made, so that cache files placed by XDG_CACHE_HOME land in the
        // scratch folder from the start.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        frame = make_program_with_browser();
        // A widget takes the focus only in a visible window, so the F1 tests need the main window
        // shown.
        w->show();
    }
    void TearDown() override
    {
        // The order matters: the help window and the options window go first, because the options
        // window was given a pointer to the program that the base TearDown destroys. The base
        // deletes the log, selected, threads and progress windows but not this one. In tests that
        // made no options window the delete acts on null and does nothing.
        settings::close_help_window();
        delete windows.options;
        windows.options = nullptr;
        qputenv("XDG_CACHE_HOME", saved_cache_);
        MainWindowFixture::TearDown();
    }

    // Gives control the focus in its shown, active window and presses F1 there.
    static void press_f1_in(QWidget *control)
    {
        QWidget *window = control->window();
        // Showing and activating come before setFocus, since in a hidden or inactive window the
        // focus would only be remembered and focusWidget() would not return control.
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        control->setFocus();
        // A failed ASSERT leaves this helper only; the calling test goes on and then fails on the
        // page it reads.
        ASSERT_EQ(QApplication::focusWidget(), control) << control->objectName().toStdString();
        QTest::keyClick(control, Qt::Key_F1);
    }
    static std::string shown_page()
    {
        // A closed window (null) and a hidden one both give the placeholder text, which equals no
        // page name, so a comparison fails with a readable message instead of a crash.
        auto *help = qobject_cast<Thelp_frm *>(settings::help_window());
        return help != nullptr && help->isVisible() ? help->current_page().toStdString() : "<no help window>";
    }

    test_support::ScratchDir cache;
    // Null when the program's browser is not a TShelly_Frame, as it comes from a dynamic_cast; the
    // tests assert it before use.
    TShelly_Frame *frame = nullptr;

private:
    QByteArray saved_cache_;
};

// Collects the numbers from live windows rather than from a list, so a number newly given to a
// control in one of these windows is checked without changing the test. The fixed list further
// down guards the opposite case, a walk that silently misses a window.
TEST_F(HelpFromTheWindowsTest, EveryLiveHelpNumberOfEveryWindowReachesItsPage)
{
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(picture_viewer(), nullptr);
    ASSERT_NE(thumbs_window(), nullptr);
    windows.options = new Toptions_frm(run_settings, program.get());
    // A small real JPEG gives the thumbnails window one thumbnail before the walk, so that
    // controls that come with a thumbnail are present too.
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(files.file("one.jpg"), "JPEG"));
    ASSERT_GE(thumbs_window()->thumbnail_file_to_panels(files.file("one.jpg"), ".jpg"), 0);
    // These windows live on the stack and are gone before TearDown destroys the program.
    Tview_bytes_frm bytes(run_settings);
    Tid3_set_frm tag;
    Tarchive_frm archive(files.path());
    Tcompress_dlg_frm compress;
    Tmail_creation_frm mail(files.path());

    std::set<int> ids;
    for (QObject *window : std::initializer_list<QObject *>{w, windows.selected, windows.options, picture_viewer(),
                                                            thumbs_window(), &bytes, &tag, &archive, &compress, &mail})
        collect_ids(window, ids);
    // The walk met the controls of every window.
    for (int id : {1, 9, 10, 16, 17, 21, 27, 33, 48, 60, 71, 75, 82, 83, 85, 88, 90, 100, 300, 312, 400, 430, 801})
        EXPECT_TRUE(ids.count(id)) << id;

    // Opened once on the first page; the loop then drives this same window from page to page.
    ASSERT_TRUE(settings::show_help(app_dir + settings::kHelpCollection, QString::fromLatin1(settings::kHelpFirstPage)));
    auto *help = qobject_cast<Thelp_frm *>(settings::help_window());
    ASSERT_NE(help, nullptr);
    // Each number passes three stages: it maps to a page name, the collection holds that page, and
    // showing it makes it the current one. A number without a page stops the test, while a missing
    // page is reported and the loop continues.
    for (int id : ids) {
        const QString page = settings::help_page_of_id(id);
        ASSERT_FALSE(page.isEmpty()) << id;
        EXPECT_TRUE(help->has_page(page)) << id << " " << page.toStdString();
        EXPECT_TRUE(help->show_page(page));
        EXPECT_EQ(help->current_page(), page);
    }
}

// Compares page and anchor, so two controls on one options page must lead to different places: the
// hash check box to #integrity, the cipher button to #cipher.
TEST_F(HelpFromTheWindowsTest, F1OpensThePageOfTheControlInFocus)
{
    ASSERT_NE(frame, nullptr);
    // The main window reads its own F1.
    press_f1_in(control<QTreeWidget>(frame, "sh_tv"));
    EXPECT_EQ(shown_page(), "browser.html#tree");

    // Other windows have theirs answered too.
    windows.options = new Toptions_frm(run_settings, program.get());
    // The click brings the advanced page to the front first; a control on a page that is not
    // showing could not take the focus, and press_f1_in would stop at its check.
    control<QToolButton>(windows.options.data(), "advanced_btn")->click();
    press_f1_in(control<QCheckBox>(windows.options.data(), "cb_inlude_original_hash"));
    EXPECT_EQ(shown_page(), "options-advanced.html#integrity");
    press_f1_in(control<QRadioButton>(windows.options.data(), "rd_serpent"));
    EXPECT_EQ(shown_page(), "options-advanced.html#cipher");
    // A category button opens its page's help.
    const struct {
        QToolButton *button;
        const char *page;
    } categories[] = {
        {control<QToolButton>(windows.options.data(), "files_btn"), "options-files.html"},
        {control<QToolButton>(windows.options.data(), "interface_btn"), "options-interface.html"},
        {control<QToolButton>(windows.options.data(), "directory_btn"), "options-shell-view.html"},
        {control<QToolButton>(windows.options.data(), "image_btn"), "options-images.html"},
        {control<QToolButton>(windows.options.data(), "advanced_btn"), "options-advanced.html"},
        {control<QToolButton>(windows.options.data(), "AppLock_btn"), "options-app-lock.html"},
    };
    // The buttons are only focused, not clicked, so the page in front stays the advanced one. The
    // help page must therefore follow from the button in focus, not from the options page on
    // display.
    for (const auto &c : categories) {
        press_f1_in(c.button);
        EXPECT_EQ(shown_page(), c.page) << c.button->objectName().toStdString();
    }

    Tview_bytes_frm bytes(run_settings);
    press_f1_in(control<QCheckBox>(&bytes, "cb_hex"));
    EXPECT_EQ(shown_page(), "byte-viewer.html#hex");

    // A control without a number of its own: the page of its window.
    Tmail_creation_frm mail(files.path());
    press_f1_in(mail.findChild<QLineEdit *>(QStringLiteral("ed_subject")));
    EXPECT_EQ(shown_page(), "mail.html");
    // A help request that fails shows a message box, so an empty list means that none of the
    // requests above took that path.
    EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('|').toStdString();
}

// The labels of windows: every action (menus and popups), button, group
// box, label and window title, without the "&" of their keys and the
// shortcut behind a tab.
QString plain_label(QString text)
{
    // A doubled ampersand stands for a real one, so it is parked as \x01 while the single ones are
    // dropped. "Cut && &Paste", a tab and "Ctrl+V" become "Cut & Paste".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    // The menus write their keys after the label, behind a tab or spaces.
    text = text.section(QLatin1Char('\t'), 0, 0);
    // "Copy   F5" becomes "Copy". A text that starts with two spaces becomes empty, and
    // collect_labels leaves it out.
    text = text.section(QStringLiteral("  "), 0, 0);
    return text.simplified();
}

// Stores texts in the form plain_label gives them, so a quote in the help must match without key
// marks or shortcuts. Equal labels from several windows merge.
void collect_labels(QWidget *window, std::set<QString> &labels)
{
    auto add = [&labels](const QString &t) {
        if (const QString p = plain_label(t); !p.isEmpty())
            labels.insert(p);
    };
    add(window->windowTitle());
    // This finds actions owned inside the window; the loop below also asks each widget for its
    // actions, which catches those that are attached to a widget but owned elsewhere.
    for (QAction *a : window->findChildren<QAction *>())
        add(a->text());
    for (QWidget *c : window->findChildren<QWidget *>()) {
        for (QAction *a : c->actions())
            add(a->text());
        // QAbstractButton covers push, tool, check and radio buttons in one cast.
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            add(b->text());
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            add(g->title());
        else if (auto *l = qobject_cast<QLabel *>(c))
            add(l->text());
        else if (auto *m = qobject_cast<QMenu *>(c))
            add(m->title());
        else if (auto *t = qobject_cast<QTabBar *>(c))
            for (int i = 0; i < t->count(); ++i)
                add(t->tabText(i));
    }
}

// The items of a menu and of its submenus, by the menu's title.
void collect_menu_items(QMenu *menu, std::map<QString, std::set<QString>> &items)
{
    // The reference stays valid while the recursion adds other menus, because std::map does not
    // move its elements. Menus with equal titles share one set.
    std::set<QString> &mine = items[plain_label(menu->title())];
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // A submenu's title counts as an item of its parent, and the submenu also gets a set under
        // its own title.
        mine.insert(plain_label(a->text()));
        if (a->menu())
            collect_menu_items(a->menu(), items);
    }
}

QString unescape_html(QString text)
{
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // The ampersand comes last. "&amp;lt;" must end as the text "&lt;"; replaced first, it would
    // be turned on into "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// Every label the help pages quote is the program's own: a menu path
// ("File > Copy Files") names an item of that menu, a bold text is a label
// of a window (or a key), and a label quoted in brackets after what it does
// ("Use the desktop to open") is one too. The index names each entry once.
TEST_F(HelpFromTheWindowsTest, LabelsQuotedInTheHelpAreTheProgramsOwn)
{
    ASSERT_NE(frame, nullptr);
    windows.options = new Toptions_frm(run_settings, program.get());
    Tview_bytes_frm bytes(run_settings);
    Tid3_set_frm tag;
    Tarchive_frm archive(files.path());
    Tcompress_dlg_frm compress;
    Tmail_creation_frm mail(files.path());
    Tset_super_pass_frm lock;
    Tbubble_frm bubble;
    // The icon is here for its labels, so its drop handler does nothing.
    app::FloatingIcon icon([](QDropEvent *) {});
    // The help window must be open before the walk, which includes it and would otherwise be
    // handed a null pointer.
    ASSERT_TRUE(settings::show_help(app_dir + settings::kHelpCollection, QString::fromLatin1(settings::kHelpFirstPage)));

    std::set<QString> labels;
    for (QWidget *window : std::initializer_list<QWidget *>{w, windows.selected, windows.options, windows.log,
                                                            windows.progress, picture_viewer(), thumbs_window(),
                                                            &bytes, &tag, &archive, &compress, &mail, &lock,
                                                            &bubble, &icon, settings::help_window()})
        collect_labels(window, labels);
    std::map<QString, std::set<QString>> menus;
    // Direct children only: collect_menu_items reaches the submenus itself.
    for (QMenu *m : w->menuBar()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        collect_menu_items(m, menus);
    ASSERT_TRUE(menus.count(QStringLiteral("File")));
    ASSERT_TRUE(labels.count(QStringLiteral("Use the desktop to open")));

    // Accepts "F1", "Delete" or "Ctrl+Shift+A"; being anchored at both ends, it refuses "Ctrl"
    // alone or "F1 key".
    const QRegularExpression key(QStringLiteral("^((Ctrl|Shift|Alt)\\+)*(F\\d+|[A-Z0-9]|Enter|Escape|Delete|Insert|Tab|Space)$"));
    const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"));
    const QRegularExpression bracketed(QStringLiteral("\\(\"([^\"]+)\"\\)"));
    QString menu_titles;
    for (const auto &m : menus)
        menu_titles += (menu_titles.isEmpty() ? QString() : QStringLiteral("|")) + QRegularExpression::escape(m.first);
    // With the menus Edit and File the pattern begins "\b(Edit|File) > ". The second group runs to
    // the next tag or quote, so it usually holds more than the item's name.
    const QRegularExpression menu_path(QStringLiteral("\\b(") + menu_titles + QStringLiteral(") > \"?([^<\"]*)"));

    const QDir pages(QStringLiteral(MORVANE_HELP_SOURCE_DIR));
    const QStringList names = pages.entryList({QStringLiteral("*.html")});
    // A wrong folder would give an empty list, and the loop would pass without checking a page.
    ASSERT_GT(names.size(), 30);
    for (const QString &name : names) {
        // The media player lives in a module loaded when first needed.
        if (name == QLatin1String("media-player.html"))
            continue;
        // Unescaped before matching, as the menu pattern looks for a plain ">" that HTML may write
        // as "&gt;".
        const QString text = unescape_html(QString::fromUtf8(test_support::ScratchDir::read(pages.filePath(name))));
        for (auto it = bold.globalMatch(text); it.hasNext();) {
            const QString label = it.next().captured(1).simplified();
            EXPECT_TRUE(labels.count(label) || key.match(label).hasMatch())
                << name.toStdString() << ": <b>" << label.toStdString() << "</b>";
        }
        for (auto it = bracketed.globalMatch(text); it.hasNext();) {
            const QString label = it.next().captured(1);
            // Kinds of file and messages (sentences) are quoted too.
            if (label.startsWith(QLatin1Char('.')) || label.endsWith(QLatin1Char('.')))
                continue;
            EXPECT_TRUE(labels.count(label)) << name.toStdString() << ": (\"" << label.toStdString() << "\")";
        }
        for (auto it = menu_path.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            // The title was matched from the keys of menus, so this lookup finds an existing set.
            const std::set<QString> &items = menus[m.captured(1)];
            const QString rest = m.captured(2);
            // A prefix is enough: for "File > Copy Files to a folder" the captured "Copy Files to
            // a folder" starts with the item "Copy Files".
            const bool named = std::any_of(items.begin(), items.end(),
                                           [&rest](const QString &item) { return rest.startsWith(item); });
            EXPECT_TRUE(named) << name.toStdString() << ": " << m.captured(1).toStdString() << " > "
                               << rest.left(40).toStdString();
        }
    }

    // The index: one spelling per entry.
    const QString project = QString::fromUtf8(test_support::ScratchDir::read(pages.filePath(QStringLiteral("morvane.qhp"))));
    std::map<QString, QString> spelled;
    for (auto it = QRegularExpression(QStringLiteral("<keyword name=\"([^\"]*)\"")).globalMatch(project); it.hasNext();) {
        const QString entry = it.next().captured(1);
        // emplace keeps the first spelling. "Wipe" followed by "wipe" finds "Wipe" under the key
        // "wipe", and the comparison fails; an exact repeat passes.
        const auto [at, fresh] = spelled.emplace(entry.toLower(), entry);
        EXPECT_EQ(at->second.toStdString(), entry.toStdString()) << "the index holds \"" << at->second.toStdString() << "\" and \""
                                     << entry.toStdString() << "\"";
    }
}

TEST_F(HelpFromTheWindowsTest, ContentsAndTheHelpButtonsOpenTheirPages)
{
    ASSERT_NE(frame, nullptr);
    // The tree has a help page of its own, yet the Help button must open the contents whatever has
    // the focus.
    control<QTreeWidget>(frame, "sh_tv")->setFocus();
    control<QToolButton>(w, "help_btn")->click();
    EXPECT_EQ(shown_page(), "index.html");
    // Moves away from the contents, so that the next check shows that the menu action really
    // changed the page.
    qobject_cast<Thelp_frm *>(settings::help_window())->show_page(QStringLiteral("wipe.html"));
    w->menu_action("Help2")->trigger();
    EXPECT_EQ(shown_page(), "index.html");

    // The archive and mail windows' Help buttons open their window's page.
    // The help window opened from a modal window belongs to it, so that the
    // modal window does not block it and it stays above.
    Tcompress_dlg_frm compress;
    // Set before show(), because Qt does not apply a changed modality to a window already visible.
    compress.setWindowModality(Qt::ApplicationModal);
    compress.show();
    QApplication::setActiveWindow(&compress);
    control<QLineEdit>(&compress, "ed1")->setFocus();
    control<QToolButton>(&compress, "help_btn")->click();
    // Compares the 19 characters of "archive-create.html", so an anchor behind it is accepted.
    EXPECT_EQ(shown_page().substr(0, 19), "archive-create.html") << shown_page();
    EXPECT_EQ(settings::help_window()->windowHandle()->transientParent(), compress.windowHandle());
    // While shown, this application-modal window would block the mail window.
    compress.hide();

    Tmail_creation_frm mail(files.path());
    mail.show();
    QApplication::setActiveWindow(&mail);
    control<QToolButton>(&mail, "help_btn")->setFocus();
    control<QToolButton>(&mail, "help_btn")->click();
    EXPECT_EQ(shown_page(), "mail.html");
    EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('|').toStdString();
}

// Takes four paths: F1 in the main window, its Help button, F1 in another window, and the Help
// button of a window that was never shown. The exact list at the end demands one box for each.
TEST_F(HelpFromTheWindowsTest, AMissingCollectionGivesTheErrorBoxFromEveryPath)
{
    ASSERT_NE(frame, nullptr);
    // Removed after the program has started but before help is first opened.
    ASSERT_TRUE(QFile::remove(program_dir.file(settings::kHelpCollection)));
    const QString missing =
        "Unable to open the help file.\rCheck that the file: 'Morvane.qhc' exists in the application directory.";
    press_f1_in(control<QTreeWidget>(frame, "sh_tv"));
    control<QToolButton>(w, "help_btn")->click();
    Tview_bytes_frm bytes(run_settings);
    press_f1_in(control<QCheckBox>(&bytes, "cb_hex"));
    Tcompress_dlg_frm compress;
    control<QToolButton>(&compress, "help_btn")->click();
    EXPECT_EQ(prompter.box_texts(), QStringList({missing, missing, missing, missing}));
    EXPECT_EQ(settings::help_window(), nullptr);
}

}  // namespace
