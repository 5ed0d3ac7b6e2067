// The program as a whole: the real main window with the real browser, its
// toolbar, menus, keys and the browser's popup and buttons. Each row makes a
// fresh folder, selects in the browser as a user does (clicks in the list),
// checks whether the command is offered, runs it the way the user does, and
// compares every file of the folder before and after, the questions asked
// and the log rows.

#include "app/browser_host.h"
#include "app/main_window.h"
#include "archive/archive_form.h"
#include "archive/big_archive_ops.h"
#include "browser/shelly_fame.h"
#include "engine/enc_decr.h"
#include "engine/engine_test_support.h"
#include "main_window_fixture.h"
#include "platform/prompter.h"
#include "dialogs/list_of_selected_form.h"
#include "settings/program_settings.h"
#include "support/passwords.h"
#include "viewers/file_viewers.h"
#include "viewers/panels_form.h"
#include "viewers/viewer_set.h"
#include "app/archive_windows.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

using platform::Answer;

// How the user reaches a command.
enum class Via { Toolbar, Menu, Popup, BrowserButton, Key };

struct Trigger {
    Via via;
    const char *name = "";  // the control's object name (not for keys)
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Trigger toolbar(const char *name) { return {Via::Toolbar, name}; }
Trigger menu(const char *name) { return {Via::Menu, name}; }
Trigger popup(const char *name) { return {Via::Popup, name}; }
Trigger browser_button(const char *name) { return {Via::BrowserButton, name}; }
Trigger key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { return {Via::Key, "", k, m}; }

// What is selected before the command: the names clicked in the list of
// the folder (or of its subfolder "sub" when in_sub), none for nothing.
struct Selection {
    QStringList names;
    bool in_sub = false;
    // Then a click on the shown folder in the tree.
    bool tree_click_after = false;
    // Then the keys that move the tree into the folder "sub".
    bool tree_keys_after = false;
};

const Selection kNothing{};
const Selection kOneFile{{"a.txt"}};
const Selection kSeveral{{"a.txt", "b.txt"}};
const Selection kFolder{{"sub"}};
const Selection kContainer{{"k.mvn"}};
const Selection kArchive{{"c.cmp"}};
const Selection kPicture{{"p.jpg"}};
const Selection kOldContainer{{"o.mvo"}};
const Selection kSubFiles{{"s1.txt", "s2.txt"}, true};
const Selection kOneFileThenTree{{"a.txt"}, false, true};
const Selection kOneFileThenTreeKeys{{"a.txt"}, false, false, true};

// The files of every row's folder (a folder ends with "/").
const QStringList kStartNames = {"a.txt", "b.txt", "c.cmp", "k.mvn", "o.mvo",
                                 "p.jpg", "sub/",  "sub/s1.txt", "sub/s2.txt"};

struct Row {
    const char *name;
    Selection selection;
    // Every way the user reaches the command; each makes a case of its own.
    std::vector<Trigger> triggers;
    bool enabled;
    // The scripted answers: dialog replies and box buttons, each in order.
    // The reply "accept" takes the archive dialog's proposal as it stands.
    std::vector<QVariant> replies = {};
    std::vector<Answer> answers = {};
    // The questions asked, as "kind:text" ("box:..." for message boxes);
    // "{dir}" stands for the folder.
    QStringList asked = {};
    // Names that are gone and that are new afterwards; the others keep
    // their bytes.
    QStringList gone = {};
    QStringList added = {};
    // Contents of new or changed files: name -> plain text (a ".mvn" name is
    // decrypted with "pw" first).
    std::map<QString, QByteArray> contents = {};
    // Rows of the log window as "text|status" ("{dir}" as above); not
    // checked when empty.
    QStringList log = {};
    // The list's selection after the command (not checked when unset).
    std::optional<QStringList> selected_after = {};
    // Modal windows that showed (by class), each closed again.
    QStringList windows = {};
    // The command runs twice (the second time on what is then selected).
    bool twice = false;
    // Thumbnails in the thumbnails window afterwards (not checked when -1).
    int thumbnails = -1;
    // The sources are kept after encryption and decryption.
    bool keep_sources = false;
};

// A list of texts as one text, one line each (readable in failures).
std::string lines(const QStringList &list)
{
    return QString(list.join(QStringLiteral("\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"))).toStdString();
}

// One row reached one way.
struct Case {
    const Row *row;
    Trigger trigger;
};

std::string case_name(const Case &c)
{
    static const char *const via[] = {"Toolbar", "Menu", "Popup", "Button", "Key"};
    return std::string(c.row->name) + '_' + via[int(c.trigger.via)];
}

void PrintTo(const Case &c, std::ostream *os) { *os << case_name(c); }

// Answers the archive dialog as a user pressing OK would: the archive is
// the proposed name in the shown folder.
class ScenarioPrompter : public platform::ScriptedPrompter {
public:
    QVariant ask(const QString &kind, const QVariantMap &args, const std::function<QVariant()> &show) override
    {
        QVariant answer = ScriptedPrompter::ask(kind, args, show);
        if (kind == QLatin1String("archive_creation") && answer.toString() == QLatin1String("accept"))
            answer = QStringList{args.value("folder").toString() + args.value("text").toString() +
                                 QStringLiteral(".cmp")};
        return answer;
    }
};

class ScenarioTest : public main_window_test::MainWindowFixture, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The self-extracting files' stub sits beside the program.
        ASSERT_TRUE(QFile::copy(QStringLiteral(MORVANE_BIN_DIR "/kesta"), program_dir.file("kesta")));
        make_files();
        // The viewers as the program's start hands them over.
        viewer_set.set_file_viewers(&file_viewers);
        viewer_set.set_archive(&archive_part);
        viewer_link = &viewer_set;
        program_prompter = &scenario_prompter;
        make_program(app::CommandLine({"--"}, files.path()), app::make_browser_frame);
        archive_part.open = [this](const QString &file) { program->commands().readHeader(file); };
        viewer_set.set_thumbnails(&program->pictures().picture_windows().viewer_part());
        create_windows();
        // The folder's own thumbnails would mix with those a row asks for.
        run_settings.set(&settings::Options::auto_load_images, false);
        program->state().set_startup_done(true);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(frame().goto_path(files.path()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return frame().list_model()->rowCount() == 7; }, 10000));
        // Modal windows that are not questions (the archive window, the mail
        // composer) are noted and closed as soon as they show.
        connect_modal_closer();
    }
    void TearDown() override
    {
        while (program && program->workers().live_workers() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (closer_)
            qApp->removeEventFilter(closer_.get());
        MainWindowFixture::TearDown();
    }

    TShelly_Frame &frame() { return dynamic_cast<TShelly_Frame &>(w->browser()); }
    QTreeWidget *tree() { return control<QTreeWidget>(&frame(), "sh_tv"); }
    QString dir() const { return files.path(); }

    void make_files()
    {
        files.write("a.txt", "alpha");
        files.write("b.txt", "bravo");
        files.write("o.mvo", "older format");
        ASSERT_TRUE(QDir().mkpath(files.file("sub")));
        files.write("sub/s1.txt", "s1");
        files.write("sub/s2.txt", "s2");
        engine_test::Crafted k;
        k.stored_name = "k.txt";
        k.content = "kilo";
        engine_test::write_container(files.file("k.mvn"), k);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        ASSERT_TRUE(picture.save(files.file("p.jpg"), "JPEG"));
        const QString z = outside.write("z.txt", "zulu");
        ASSERT_TRUE(archive::create_archive({{z}, files.file("c.cmp"), {}, nullptr}).ok());
    }

    // Every file and folder below the folder by its relative name.
    std::map<QString, QByteArray> snapshot() const
    {
        std::map<QString, QByteArray> out;
        QDirIterator it(dir(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info = it.nextFileInfo();
            QString name = info.filePath().mid(dir().size());
            if (info.isDir())
                out[name + QLatin1Char('/')] = {};
            else
                out[name] = test_support::ScratchDir::read(info.filePath());
        }
        return out;
    }

    // Clicks the names in the list, the first alone and the others with
    // Ctrl, as a user does.
    void select(const Selection &s)
    {
        if (s.in_sub) {
            ASSERT_TRUE(frame().goto_path(files.file("sub/")));
            ASSERT_TRUE(QTest::qWaitFor([this] { return frame().list_model()->rowCount() == 2; }, 10000));
        }
        QAbstractItemView *view = frame().list_view();
        for (int i = 0; i < s.names.size(); ++i) {
            const QModelIndex index = row_of(s.names[i]);
            ASSERT_TRUE(index.isValid()) << s.names[i].toStdString();
            // The list lays its items out in passes of the event loop.
            QCoreApplication::processEvents();
            view->doItemsLayout();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    view->scrollTo(index);
                    const QPoint at = view->visualRect(index).center();
                    return view->viewport()->rect().contains(at) && view->indexAt(at) == index;
                },
                5000));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              view->visualRect(index).center());
        }
        const QStringList wanted = s.names;
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame().selected_names() == wanted; }, 5000))
            << lines(frame().selected_names());
        // The click's own handling runs in the next pass of the event loop.
        QCoreApplication::processEvents();
        if (s.tree_click_after) {
            QTreeWidgetItem *shown = tree()->currentItem();
            ASSERT_NE(shown, nullptr);
            tree()->scrollToItem(shown);
            QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              tree()->visualItemRect(shown).center());
            QCoreApplication::processEvents();
        }
        if (s.tree_keys_after) {
            tree()->setFocus();
            QTest::keyClick(tree(), Qt::Key_Right);  // opens the folder's branch
            QTest::keyClick(tree(), Qt::Key_Down);   // its first folder, "sub"
            ASSERT_TRUE(QTest::qWaitFor([this] { return frame().tree_path() == files.file("sub/"); }, 5000))
                << frame().tree_path().toStdString();
            ASSERT_TRUE(QTest::qWaitFor([this] { return frame().list_model()->rowCount() == 2; }, 5000));
        }
    }
    QModelIndex row_of(const QString &name)
    {
        QAbstractItemView *view = frame().list_view();
        for (int r = 0; r < frame().list_model()->rowCount(); ++r)
            if (frame().list_model()->item(r).name == name)
                return view->model()->index(r, 0);
        return {};
    }

    bool enabled(const Trigger &t)
    {
        switch (t.via) {
        case Via::Toolbar:
            return control<QToolButton>(w, t.name)->isEnabled();
        case Via::Menu:
            return w->menu_action(t.name)->isEnabled();
        case Via::Popup:
        case Via::BrowserButton:
            return control<QAction>(&frame(), t.name)->isEnabled();
        case Via::Key:
            return true;
        }
        return false;
    }
    void fire(const Trigger &t)
    {
        switch (t.via) {
        case Via::Toolbar:
            control<QToolButton>(w, t.name)->click();
            break;
        case Via::Menu:
            w->menu_action(t.name)->trigger();
            break;
        case Via::Popup:
        case Via::BrowserButton:
            control<QAction>(&frame(), t.name)->trigger();
            break;
        case Via::Key:
            QTest::keyClick(frame().list_view(), t.key, t.modifiers);
            break;
        }
        // Workers end on their own threads and report back.
        ASSERT_TRUE(workers_ended(60000));
        QCoreApplication::processEvents();
    }

    void connect_modal_closer()
    {
        closer_ = std::make_unique<ModalCloser>(*this);
        qApp->installEventFilter(closer_.get());
    }
    // Notes each modal window as it shows, and closes it again once its
    // own loop runs.
    class ModalCloser : public QObject {
    public:
        explicit ModalCloser(ScenarioTest &test) : test_(test) {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *window = qobject_cast<QWidget *>(watched);
            // A wait window belongs to the running job: its worker closes it.
            if (event->type() != QEvent::Show || !window || !window->isWindow() || !window->isModal() ||
                window->inherits("Twait_frm"))
                return false;
            test_.modal_windows << QString::fromLatin1(window->metaObject()->className());
            if (auto *archive_window = qobject_cast<Tarchive_frm *>(window); archive_window && test_.extract_all) {
                archive_window->mark_all(true);
                archive_window->extract_now_btnClick();
            }
            QTimer::singleShot(0, window, [window] { window->close(); });
            return false;
        }

    private:
        ScenarioTest &test_;
    };

    QStringList asked() const
    {
        QStringList out;
        // The byte count of a self-extracting file is not the point here.
        static const QRegularExpression count(QStringLiteral("\\[[0-9,.]+\\] bytes written"));
        for (const auto &a : scenario_prompter.asked()) {
            QString line = a.kind + QLatin1Char(':') + a.text;
            out << line.replace(dir(), QStringLiteral("{dir}")).replace(count, QStringLiteral("[%1] bytes written"));
        }
        return out;
    }
    QStringList logged() const
    {
        QStringList out;
        for (const QString &r : log_rows())
            out << QString(r).replace(dir(), QStringLiteral("{dir}"));
        return out;
    }

    ScenarioPrompter scenario_prompter;  // the one the program is handed
    viewers::FileViewers file_viewers{run_settings, scenario_prompter};
    viewers::ViewerSet viewer_set;
    app::ArchiveViewerPart archive_part;
    test_support::ScratchDir outside;
    QStringList modal_windows;
    bool extract_all = false;
    std::unique_ptr<ModalCloser> closer_;
};

QByteArray decrypted(const QString &container)
{
    return decrypt_file_to_memory(container, test_support::password(QStringLiteral("pw")), {}).plain;
}

TEST_P(ScenarioTest, CommandActsOnTheSelectionOnly)
{
    const Row &row = *GetParam().row;
    const Trigger &trigger = GetParam().trigger;
    // In an "...Extract" row the archive window extracts every entry; a
    // "...Mail..." row runs with a mail program present.
    extract_all = QByteArray(row.name).contains("Extract");
    if (QByteArray(row.name).contains("Mail"))
        program->configuration().set_outlook_available(true);
    run_settings.set(&settings::Options::del_after_enc, !row.keep_sources);
    run_settings.set(&settings::Options::del_after_dec, !row.keep_sources);
    const std::map<QString, QByteArray> before = snapshot();
    {
        QStringList names;
        for (const auto &[n, bytes] : before)
            names << n;
        ASSERT_EQ(names, kStartNames);
    }
    select(row.selection);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(enabled(trigger), row.enabled);
    if (!row.enabled)
        return;
    for (const QVariant &r : row.replies)
        scenario_prompter.push_reply(r.typeId() == QMetaType::QString
                                         ? QVariant(r.toString().replace(QStringLiteral("{dir}"), dir()))
                                         : r);
    for (Answer a : row.answers)
        scenario_prompter.push_answer(a);
    fire(trigger);
    if (row.twice)
        fire(trigger);
    program->configuration().set_outlook_available(false);

    EXPECT_EQ(lines(asked()), lines(row.asked));

    const std::map<QString, QByteArray> after = snapshot();
    for (const auto &[name, bytes] : before) {
        SCOPED_TRACE(name.toStdString());
        if (row.gone.contains(name)) {
            EXPECT_EQ(after.count(name), 0u);
        } else if (!row.contents.count(name)) {
            ASSERT_EQ(after.count(name), 1u);
            EXPECT_EQ(after.at(name), bytes);
        }
    }
    QStringList added;
    for (const auto &[name, bytes] : after)
        if (!before.count(name))
            added << name;
    EXPECT_EQ(lines(added), lines(row.added));
    for (const auto &[name, plain] : row.contents) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(after.count(name), 1u);
        if (name.endsWith(QLatin1String(".mvn")))
            EXPECT_EQ(decrypted(files.file(name)), plain);
        else
            EXPECT_EQ(after.at(name), plain);
    }
    if (!row.log.isEmpty()) {
        EXPECT_EQ(lines(logged()), lines(row.log));
    }
    if (row.selected_after) {
        EXPECT_EQ(lines(frame().selected_names()), lines(*row.selected_after));
        int selected_files = 0;
        for (const QString &name : *row.selected_after)
            selected_files += QFileInfo(files.file(name)).isFile() ? 1 : 0;
        EXPECT_EQ(windows.selected->countLb1(), selected_files);
    }
    EXPECT_EQ(lines(modal_windows), lines(row.windows));
    if (row.thumbnails >= 0) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return thumbs_window()->panelakia_count() == row.thumbnails; }, 10000))
            << thumbs_window()->panelakia_count();
    }
}

const QStringList kNone{};
// The commands that end in the list taking the focus select its first item
// (here the folder "sub", which puts no file into the selected-files list).
const QStringList kFirstItem{"sub"};

QString wipe_question(int files)
{
    return QStringLiteral("box:Are you sure you want to wipe selected files.\rSelected files: %1\r\r"
                          "This action completely erases the files from the disk.")
        .arg(files);
}
const QString kWholeFolderQuestion = QStringLiteral(
    "box:No files were selected to be archived.\rDo you want to select the contents of the directory ?\r[{dir}]\r"
    "The selection will include all subdirectories.");
const QStringList kSfxQuestions = {
    "text_entry:Enter the name of SFX file you want to create:",
    "box:Do you want to password protect the SFX file ?\r",
    "box:Self extracting file: pack.exe\rWas created in directory: {dir}\r[%1] bytes written.\r"
    "Do you want to see which files were added?"};
const QStringList kExtractQuestions = {
    "box:Ready to start decompression.\r\r1> You selected to decompress files from the archive:\r"
    "Archive File: {dir}c.cmp\r\r2> Relative path of each decompressed file will NOT be recreated\r\r"
    "3> The directory to which the exctraction will take place is:\r{dir}\r\rDo you want to start the operation ?\r",
    "box:Total size of files (in compressed form) to be extracted: [16] bytes",
    "box:Decompression of: [1] selected files completed."};

const Row kRows[] = {
    // ---- encrypt -------------------------------------------------------------
    {"EncryptNothing", kNothing, {toolbar("tbn_encrypt_selected")}, true, {}, {},
     {"box:You have not selected any files to encrypt."}},
    {"EncryptOneFile", kOneFile, {toolbar("tbn_encrypt_selected"), menu("Encrypt1"), popup("Encryptfiles1")}, true,
     {"pw"}, {},
     {"password:Files Selected: [1]"}, {"a.txt"}, {"a.txt.mvn"}, {{"a.txt.mvn", "alpha"}}, {}, kNone},
    {"EncryptOneFileKeyTwice", kOneFile, {key(Qt::Key_E, Qt::ControlModifier)}, true, {"pw", "pw"}, {},
     {"password:Files Selected: [1]", "box:You have not selected any files to encrypt."}, {"a.txt"},
     {"a.txt.mvn"}, {{"a.txt.mvn", "alpha"}}, {}, kNone, {}, true},
    {"EncryptKeepingTheOriginalKeyTwice", kOneFile, {key(Qt::Key_E, Qt::ControlModifier)}, true, {"pw", "pw"}, {},
     {"password:Files Selected: [1]", "box:You have not selected any files to encrypt."}, {}, {"a.txt.mvn"},
     {{"a.txt.mvn", "alpha"}}, {}, kNone, {}, true, -1, true},
    // Leaving the folder by keys in the tree keeps its file in the
    // selected-files list (only a click in the tree empties it), so Encrypt
    // still works on that file although the list shows another folder.
    {"EncryptAfterTreeKeys", kOneFileThenTreeKeys, {toolbar("tbn_encrypt_selected")}, true, {"pw"}, {},
     {"password:Files Selected: [1]"}, {"a.txt"}, {"a.txt.mvn"}, {{"a.txt.mvn", "alpha"}}, {}, kNone},
    {"EncryptSeveralFiles", kSeveral, {toolbar("tbn_encrypt_selected")}, true, {"pw"}, {},
     {"password:Files Selected: [2]"}, {"a.txt", "b.txt"}, {"a.txt.mvn", "b.txt.mvn"},
     {{"a.txt.mvn", "alpha"}, {"b.txt.mvn", "bravo"}}, {}, kNone},
    {"EncryptOneFolder", kFolder, {toolbar("tbn_encrypt_selected")}, true, {}, {},
     {"box:You have not selected any files to encrypt."}},
    {"EncryptSubfolderFiles", kSubFiles, {toolbar("tbn_encrypt_selected")}, true, {"pw"}, {},
     {"password:Files Selected: [2]"}, {"sub/s1.txt", "sub/s2.txt"}, {"sub/s1.txt.mvn", "sub/s2.txt.mvn"},
     {{"sub/s1.txt.mvn", "s1"}, {"sub/s2.txt.mvn", "s2"}}, {}, kNone},
    {"EncryptContainerAnsweredNo", kContainer, {toolbar("tbn_encrypt_selected")}, true, {"pw"}, {Answer::No},
     {"password:Files Selected: [1]",
      "box:The extension of this file shows that is is encrypted\rAre you sure you want to encrypt it?\r"},
     {}, {}, {}, {"{dir}k.mvn|Skipped"}, kNone},
    {"EncryptCancelledKeepsTheSelection", kOneFile, {toolbar("tbn_encrypt_selected")}, true, {}, {},
     {"password:Files Selected: [1]"}, {}, {}, {}, {}, QStringList{"a.txt"}},

    // ---- decrypt -------------------------------------------------------------
    {"DecryptNothing", kNothing, {toolbar("tbn_decr")}, true, {}, {},
     {"box:You have not selected any files to decrypt."}},
    {"DecryptContainer", kContainer, {toolbar("tbn_decr"), menu("Decrypt1"), popup("Decryptfiles1")}, true, {"pw"}, {},
     {"password:Files Selected: [1]"}, {"k.mvn"}, {"k.txt"}, {{"k.txt", "kilo"}}, {}, kNone},
    {"DecryptKeepingTheContainerKeyTwice", kContainer, {key(Qt::Key_D, Qt::ControlModifier)}, true, {"pw", "pw"}, {},
     {"password:Files Selected: [1]", "box:You have not selected any files to decrypt."}, {}, {"k.txt"},
     {{"k.txt", "kilo"}}, {}, kNone, {}, true, -1, true},
    {"DecryptContainerKeyTwice", kContainer, {key(Qt::Key_D, Qt::ControlModifier)}, true, {"pw", "pw"}, {},
     {"password:Files Selected: [1]", "box:You have not selected any files to decrypt."}, {"k.mvn"}, {"k.txt"},
     {{"k.txt", "kilo"}}, {}, kNone, {}, true},

    {"DecryptPlainFile", kOneFile, {toolbar("tbn_decr")}, true, {"pw"}, {}, {"password:Files Selected: [1]"}},
    {"DecryptArchiveFile", kArchive, {menu("Decrypt1")}, true, {"pw"}, {}, {"password:Files Selected: [1]"}},

    {"CompatibilityNothing", kNothing, {menu("CompatibilityDecryption1")}, false},
    {"CompatibilityPlainFile", kOneFile, {menu("CompatibilityDecryption1")}, false},
    // Offered for the older format; a cancelled password leaves it alone.
    {"CompatibilityOldContainer", kOldContainer, {menu("CompatibilityDecryption1")}, true, {}, {},
     {"password:File count: 1"}},

    // ---- decrypt to memory ---------------------------------------------------
    {"DecryptToMemoryNothing", kNothing, {toolbar("tbn_decr_to_mem")}, true, {}, {},
     {"box:You have not selected any files to decrypt to memory."}},
    {"DecryptToMemoryContainer", kContainer, {key(Qt::Key_M, Qt::ControlModifier), popup("Decrypttomemory1")}, true,
     {"pw"}, {},
     {"password:File count: 1"}, {}, {}, {}, {"Decrypted: {dir}k.mvn|ok"}},
    {"DecryptToMemoryPlainFile", kOneFile, {toolbar("tbn_decr_to_mem")}, true, {"pw"}, {}, {"password:File count: 1"}},

    // ---- wipe ----------------------------------------------------------------
    {"WipeNothing", kNothing, {toolbar("wipe_file_btn")}, true, {}, {},
     {"box:No file was selected for deletion."}},
    {"WipeOneFile", kOneFile, {key(Qt::Key_Delete)}, true, {}, {Answer::Yes},
     {wipe_question(1)},
     {"a.txt"}, {}, {}, {}, kFirstItem},
    {"WipeSeveralFiles", kSeveral, {menu("Wipe1")}, true, {}, {Answer::Yes},
     {wipe_question(2)},
     {"a.txt", "b.txt"}, {}, {}, {}, kFirstItem},
    {"WipeSubfolderFiles", kSubFiles, {toolbar("wipe_file_btn")}, true, {}, {Answer::Yes},
     {wipe_question(2)},
     {"sub/s1.txt", "sub/s2.txt"}, {}, {}, {}, kNone},
    {"WipeContainer", kContainer, {toolbar("wipe_file_btn")}, true, {}, {Answer::Yes}, {wipe_question(1)},
     {"k.mvn"}, {}, {}, {}, kFirstItem},
    {"WipeOneFolder", kFolder, {toolbar("wipe_file_btn")}, true, {}, {},
     {"box:No file was selected for deletion."}},
    {"WipeAnsweredNo", kOneFile, {toolbar("wipe_file_btn")}, true, {}, {Answer::No},
     {wipe_question(1)}},

    // ---- copy and move -------------------------------------------------------
    {"CopyNothing", kNothing, {menu("CopyFile1")}, true, {}, {}, {"box:You have not selected any files to copy."}},
    {"CopyOneFolder", kFolder, {key(Qt::Key_F3)}, true, {}, {}, {"box:You have not selected any files to copy."}},
    {"CopySeveralFiles", kSeveral, {key(Qt::Key_F3)}, true, {"{dir}sub/"}, {},
     {"copy_to:"}, {}, {"sub/a.txt", "sub/b.txt"}, {{"sub/a.txt", "alpha"}, {"sub/b.txt", "bravo"}}, {}, kNone},
    {"CopyArchive", kArchive, {key(Qt::Key_F3)}, true, {"{dir}sub/"}, {}, {"copy_to:"}, {}, {"sub/c.cmp"}, {}, {},
     kNone},
    {"MoveOneFile", kOneFile, {menu("MoveFile1")}, true, {"{dir}sub/"}, {},
     {"copy_to:"}, {"a.txt"}, {"sub/a.txt"}, {{"sub/a.txt", "alpha"}}, {}, kNone},
    {"MoveSubfolderFiles", kSubFiles, {key(Qt::Key_F4)}, true, {"{dir}"}, {},
     {"copy_to:"}, {"sub/s1.txt", "sub/s2.txt"}, {"s1.txt", "s2.txt"}, {{"s1.txt", "s1"}, {"s2.txt", "s2"}}, {},
     kNone},
    {"MoveNothing", kNothing, {key(Qt::Key_F4)}, true, {}, {},
     {"box:The selection made does not contain any files."}},

    // ---- rename and make a folder --------------------------------------------
    {"RenameOneFile", kOneFile, {key(Qt::Key_F2)}, true, {"r.txt"}, {},
     {"rename:a.txt"}, {"a.txt"}, {"r.txt"}, {{"r.txt", "alpha"}}},
    {"RenameSeveralFiles", kSeveral, {key(Qt::Key_F2)}, true, {}, {}, {"box:You cannot rename multiple files."}},
    {"RenameNothing", kNothing, {key(Qt::Key_F2)}, true, {}, {}, {"box:You cannot rename multiple files."}},
    {"RenameFileOfSubfolder", kSubFiles, {key(Qt::Key_F2)}, true, {}, {}, {"box:You cannot rename multiple files."}},
    {"MakeDirectoryNothingSelected", kNothing, {menu("MakeDirectory1")}, true, {"made"}, {},
     {"text_entry:Enter the name of directory you want to create:"}, {}, {"made/"}},
    {"MakeDirectoryOneFileSelected", kOneFile, {key(Qt::Key_F7)}, true, {"made"}, {},
     {"text_entry:Enter the name of directory you want to create:"}, {}, {"made/"}},

    // ---- compress (create an archive) ----------------------------------------
    {"CompressNothing", kNothing, {toolbar("compress_btn"), popup("CompressFiles1")}, false},
    {"CompressNothingMenuAnsweredNo", kNothing, {menu("Compress1")}, true, {}, {},
     {kWholeFolderQuestion}},
    {"CompressOneFile", kOneFile, {toolbar("compress_btn"), menu("Compress1"), popup("CompressFiles1")}, true,
     {"accept"}, {},
     {"archive_creation:a.txt", "box:Archive was created.\rFile: {dir}a.txt.cmp"}, {}, {"a.txt.cmp"}, {}, {},
     kNone},
    {"CompressSubfolderFiles", kSubFiles, {toolbar("compress_btn")}, true, {"accept"}, {},
     {"archive_creation:sub", "box:Archive was created.\rFile: {dir}sub/sub.cmp"}, {}, {"sub/sub.cmp"}, {}, {},
     kNone},
    {"CompressOneFolderAnsweredNo", kFolder, {toolbar("compress_btn")}, true, {}, {},
     {kWholeFolderQuestion}},
    {"CompressArchiveSelected", kArchive, {toolbar("compress_btn"), popup("CompressFiles1")}, false},
    {"CompressAfterTreeClick", kOneFileThenTree, {toolbar("compress_btn"), popup("CompressFiles1")}, false},
    {"CompressAfterTreeKeys", kOneFileThenTreeKeys, {toolbar("compress_btn"), popup("CompressFiles1")}, false},

    // ---- decompress (open an archive) and extract ----------------------------
    {"DecompressNothing", kNothing, {toolbar("decompress_btn")}, false},
    {"DecompressOneFile", kOneFile, {toolbar("decompress_btn"), menu("Decompress1")}, false},
    {"DecompressArchive", kArchive, {toolbar("decompress_btn"), popup("DecompressFiles1")}, true, {}, {}, {}, {}, {},
     {}, {}, {},
     {"Tarchive_frm"}},
    {"DecompressArchiveExtract", kArchive, {menu("Decompress1")}, true, {}, {Answer::Yes},
     kExtractQuestions,
     {}, {"z.txt"}, {{"z.txt", "zulu"}}, {}, {}, {"Tarchive_frm"}},

    // ---- self-extracting files -----------------------------------------------
    {"SfxNothing", kNothing, {menu("Selfextractingfile1"), popup("CreateSelfExtractingfile1")}, false},
    {"SfxOneFolder", kFolder, {menu("Selfextractingfile1")}, false},
    {"SfxAfterTreeClick", kOneFileThenTree, {menu("Selfextractingfile1")}, false},
    {"SfxAfterTreeKeys", kOneFileThenTreeKeys, {menu("Selfextractingfile1")}, false},
    {"SfxOneFile", kOneFile, {menu("Selfextractingfile1")}, true, {"pack"}, {Answer::No, Answer::No},
     kSfxQuestions,
     {}, {"pack.exe"}, {}, {}, kNone},
    {"SfxSeveralFiles", kSeveral, {popup("CreateSelfExtractingfile1")}, true, {"pack"}, {Answer::No, Answer::No},
     kSfxQuestions,
     {}, {"pack.exe"}, {}, {}, kNone},
    {"SfxMailNothing", kNothing, {menu("CreateSFXandEmailit1")}, false},
    {"SfxMailOneFile", kOneFile, {menu("CreateSFXandEmailit1")}, true, {"pack"}, {Answer::No, Answer::No},
     kSfxQuestions,
     {}, {"pack.exe"}, {}, {}, kNone, {"Tmail_creation_frm"}},

    // ---- thumbnails and pictures ---------------------------------------------
    {"ThumbnailsNothing", kNothing, {popup("Viewselectedimages1")}, false},
    {"ThumbnailsPicture", kPicture, {popup("Viewselectedimages1")}, true, {}, {}, {}, {}, {}, {}, {}, {}, {},
     false, 1},
    {"ShowImagesNothing", kNothing, {browser_button("tbn_show_images")}, true, {}, {},
     {"box:You have not selected any files to display."}},
    {"ShowImagesPicture", kPicture, {browser_button("tbn_show_images")}, true, {}, {}, {}, {}, {}, {}, {},
     kFirstItem, {},
     false, 1},
};

// After an encryption nothing is selected, and the list still shows the
// same folder scrolled to the same place.
using ScenarioListTest = ScenarioTest;
TEST_F(ScenarioListTest, EncryptionLeavesTheListWhereItWasWithNothingSelected)
{
    for (int i = 0; i < 300; ++i)
        files.write(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')), "f");
    frame().sh_lv_refresh();
    ASSERT_TRUE(QTest::qWaitFor([this] { return frame().list_model()->rowCount() == 307; }, 10000));
    // Scrolled to the end, the user clicks the file in the middle of the view.
    QAbstractItemView *view = frame().list_view();
    QCoreApplication::processEvents();
    view->doItemsLayout();
    QScrollBar *bar = view->verticalScrollBar()->maximum() > 0 ? view->verticalScrollBar()
                                                                : view->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const QPoint middle = view->viewport()->rect().center();
    const QModelIndex clicked = view->indexAt(middle);
    ASSERT_TRUE(clicked.isValid());
    const QString name = frame().list_model()->item(clicked.row()).name;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().selected_names() == QStringList{name}; }, 5000))
        << lines(frame().selected_names());
    QCoreApplication::processEvents();
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    scenario_prompter.push_reply(QStringLiteral("pw"));
    fire(key(Qt::Key_E, Qt::ControlModifier));
    EXPECT_TRUE(QFile::exists(files.file(name + QStringLiteral(".mvn"))));
    EXPECT_EQ(frame().tree_path(), dir());
    EXPECT_EQ(lines(frame().selected_names()), "");
    EXPECT_EQ(windows.selected->countLb1(), 0);
    EXPECT_EQ(bar->value(), scrolled);
}

std::vector<Case> all_cases()
{
    std::vector<Case> out;
    for (const Row &row : kRows)
        for (const Trigger &t : row.triggers)
            out.push_back({&row, t});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Program, ScenarioTest, testing::ValuesIn(all_cases()),
                         [](const auto &info) { return case_name(info.param); });

}  // namespace
