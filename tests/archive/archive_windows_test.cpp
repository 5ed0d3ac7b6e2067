// The archive windows driven as widgets: the contents window's listing,
// marks and extraction path, the creation dialog's checks, and the archive
// password dialog.

#include "archive/archive_form.h"
#include "archive/compress_dlg_form.h"
#include "archive/compressor_frame.h"
#include "archive/enter_compressed_file_password_form.h"
#include "archive/folder_chooser.h"
#include "archive/live_help_button.h"
#include "archive_format_support.h"
#include "platform/plain/output_file.h"
#include "platform/prompter.h"
#include "platform/window_messages.h"
#include "dialogs/run_windows.h"
#include "support/controls.h"
#include "support/test_dirs.h"
#include "support/passwords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeView>
#include <QVBoxLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using platform::Answer;
using test_support::ScratchDir;

// Extracts the marked entries and waits for the end: the result
// extraction_ended brings (INT_MIN when it never came).
int extracted(Tarchive_frm &w, const QString &archive, const QString &password)
{
    QSignalSpy ended(&w, &Tarchive_frm::extraction_ended);
    w.decompress_files(archive, test_support::password(password));
    if (!QTest::qWaitFor([&] { return !ended.isEmpty(); }, 20000))
        return INT_MIN;
    return ended.first().first().toInt();
}

// Clicks Extract and waits until the extraction it started (if any) is over.
void click_extract(Tarchive_frm &w)
{
    w.extract_now_btnClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.extracting(); }, 20000));
}

// The extracted files' operations, holding each entry's commit (its flush,
// on the extraction's thread) until the test lets it go.
class HeldCommits : public platform::OutputFileOps {
public:
    bool flush(int fd) override
    {
        std::unique_lock<std::mutex> g(lock_);
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
        changed_.wait_for(g, std::chrono::seconds(20), [&] { return let_go_ > 0; });
        if (let_go_ > 0)
            --let_go_;
        return OutputFileOps::flush(fd);
    }
    void let_go(int count)
    {
        const std::lock_guard<std::mutex> g(lock_);
        let_go_ += count;
        changed_.notify_all();
    }
    // Waits (without holding the window's thread) until count commits began.
    bool reached(int count)
    {
        return QTest::qWaitFor([&] { return begun() >= count; }, 20000);
    }
    int begun()
    {
        const std::lock_guard<std::mutex> g(lock_);
        return int(threads_.size());
    }
    std::thread::id thread_of_first()
    {
        const std::lock_guard<std::mutex> g(lock_);
        return threads_.empty() ? std::thread::id() : threads_.front();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::thread::id> threads_;
    int let_go_ = 0;
};

class ArchiveWindows : public testing::Test {
protected:
    test_support::IsolatedEnvironment env;
    platform::ScriptedPrompter prompts;
    ScratchDir dir;
};

// A window extracting an archive of entries (without password) into out/
// through commits, started and waiting at the first entry's commit.
class HeldExtraction : public ArchiveWindows {
protected:
    QString archive;
    QString out;

    std::unique_ptr<Tarchive_frm> start(const QList<archive_test::Entry> &entries, HeldCommits &commits);
};

TEST_F(ArchiveWindows, ContentsWindowListsAndMarks)
{
    const QString archive = dir.write(
        "a.cmp", archive_test::build({{"c:\\docs\\one.txt", QByteArray(2000, 'x')}, {"/home/u/two", "2"}}, "pw"));
    Tarchive_frm w(dir.path(), prompts);
    w.set_archive_name(archive);
    ASSERT_TRUE(w.read_the_header(archive));
    auto *sg1 = control<QTableWidget>(&w, "sg1");
    const auto panel = [&](int i) {
        return control<QLabel>(&w, (QByteArray("sb_panel") + char('0' + i)).constData())->text();
    };
    ASSERT_EQ(sg1->rowCount(), 2);
    EXPECT_EQ(sg1->item(0, 1)->text(), "one.txt");
    EXPECT_EQ(sg1->item(0, 3)->text(), "/docs/");
    EXPECT_EQ(sg1->item(1, 3)->text(), "/home/u/");
    EXPECT_EQ(sg1->item(1, 0)->text(), "2");
    EXPECT_TRUE(w.is_marked(0) && w.is_marked(1));
    EXPECT_EQ(panel(0), "Selected files: [2]");
    EXPECT_EQ(panel(1), "Password Protected.");
    EXPECT_TRUE(w.archive_is_protected());

    w.toggle_mark(1);
    EXPECT_EQ(panel(0), "Selected files: [1] of total: [2]");
    w.mark_all(false);
    EXPECT_EQ(panel(0), "Selected files: [0] of total: [2]");
    // Keys in the grid only explain themselves.
    QTest::keyClick(sg1, Qt::Key_Space);
    EXPECT_EQ(prompts.box_texts(), QStringList{"Use the mouse to select and deselect files."});

    // Nothing marked: the total box, then the refusal.
    prompts.clear();
    EXPECT_EQ(extracted(w, archive, "pw"), 0);
    EXPECT_EQ(prompts.box_texts(),
              (QStringList{"Total size of files (in compressed form) to be extracted: [0] bytes",
                           "You have not selected any files from the archive to be decompressed."}));

    EXPECT_FALSE(w.read_the_header(dir.write("not.cmp", "hello")));
}

TEST_F(ArchiveWindows, ExtractAsksThePasswordAndReportsTheCount)
{
    const QString archive = dir.write("a.cmp", archive_test::build({{"/p/one", "1"}, {"/p/two", "2"}}, "pw"));
    const QString out = dir.file("out/");
    QDir().mkpath(out);
    Tarchive_frm w(out, prompts);
    w.set_archive_name(archive);
    ASSERT_TRUE(w.read_the_header(archive));
    ASSERT_EQ(w.destination_folder(), out);

    // A cancelled password dialog ends it without a box.
    click_extract(w);
    EXPECT_TRUE(prompts.box_texts().isEmpty());
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].kind, "archive_password");

    // A wrong password: the reader's warning and no outcome box.
    prompts.clear();
    prompts.push_reply(QString("nope"));
    prompts.push_answer(Answer::Yes);
    click_extract(w);
    EXPECT_EQ(prompts.box_texts().last(), "The password entered is not correct.");
    EXPECT_FALSE(QFileInfo::exists(out + "one"));

    prompts.clear();
    prompts.push_reply(QString("pw"));
    prompts.push_answer(Answer::Yes);
    click_extract(w);
    EXPECT_TRUE(prompts.box_texts().first().startsWith(
        "Ready to start decompression.\r\r1> You selected to decompress files from the archive:\rArchive File: " + archive +
        "\r\r2> Relative path of each decompressed file will NOT be recreated\r\r3> The directory"));
    EXPECT_EQ(prompts.box_texts().last(), "Decompression of: [2] selected files completed.");
    EXPECT_EQ(ScratchDir::read(out + "two"), QByteArray("2"));
    EXPECT_EQ(w.windowTitle(), "Decompress Archive");
}

TEST_F(ArchiveWindows, ContentsWindowAsksTheExtractionsQuestionsInOrder)
{
    // "one" exists; "two" is damaged (its checksum); "three" is whole.
    QByteArray bytes =
        archive_test::build({{"/p/one", "new"}, {"/p/two", QByteArray(3000, 't')}, {"/p/three", "3"}}, QString());
    const archive_test::Parsed parsed = archive_test::parse(bytes);
    const qsizetype two_end = bytes.size() - parsed.packed_sizes[2];
    bytes[two_end - 1] = char(bytes[two_end - 1] ^ 0x55);
    const QString archive = dir.write("a.cmp", bytes);
    const QString out = dir.file("out/");
    QDir().mkpath(out);
    dir.write("out/one", "old");
    Tarchive_frm w(out, prompts);
    w.set_archive_name(archive);
    ASSERT_TRUE(w.read_the_header(archive));
    for (const Answer go_on : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(go_on == Answer::Yes ? "go on" : "stop");
        prompts.clear();
        dir.write("out/one", "old");
        QFile::remove(out + "three");
        for (const Answer a : {Answer::Ok, Answer::Yes, Answer::Ok, go_on})
            prompts.push_answer(a);
        EXPECT_EQ(extracted(w, archive, "qorlm"), go_on == Answer::Yes ? 2 : -1);
        const QStringList texts = prompts.box_texts();
        ASSERT_EQ(texts.size(), 4);
        EXPECT_TRUE(texts[0].startsWith("Total size of files (in compressed form) to be extracted: ["));
        EXPECT_EQ(texts[1], "The file :\r" + out + "one\rAlready exists in the directory.\rDo you want to ovewrite it?");
        EXPECT_EQ(prompts.asked()[1].buttons, platform::Buttons::YesNoYesToAll);
        EXPECT_EQ(texts[2], "DeCompression aborted.\rCould not write to output file.\rFile:" + out + "two");
        EXPECT_EQ(prompts.asked()[2].box, platform::BoxKind::Error);
        EXPECT_EQ(texts[3], "Could not decompress file:/p/two\rDo you want to continue the decompression of the archive?");
        EXPECT_EQ(ScratchDir::read(out + "one"), QByteArray("new"));
        EXPECT_FALSE(QFileInfo::exists(out + "two"));
        EXPECT_EQ(QFileInfo::exists(out + "three"), go_on == Answer::Yes);
    }
}

// True while this process holds path open.
bool held_open(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        if (fd.symLinkTarget() == target)
            return true;
    return false;
}

std::unique_ptr<Tarchive_frm> HeldExtraction::start(const QList<archive_test::Entry> &entries, HeldCommits &commits)
{
    archive = dir.write("a.cmp", archive_test::build(entries, QString()));
    out = dir.file("out/");
    QDir().mkpath(out);
    auto w = std::make_unique<Tarchive_frm>(out, prompts);
    w->set_outputs(&commits);
    w->set_archive_name(archive);
    EXPECT_TRUE(w->read_the_header(archive));
    w->decompress_files(archive, test_support::password("qorlm"));
    EXPECT_TRUE(commits.reached(1));
    return w;
}

TEST_F(HeldExtraction, RunsOffTheWindowsThreadAndEndsWithASignal)
{
    HeldCommits commits;
    const std::unique_ptr<Tarchive_frm> window = start({{"/p/one", "1"}, {"/p/two", "2"}}, commits);
    Tarchive_frm &w = *window;
    QSignalSpy ended(&w, &Tarchive_frm::extraction_ended);
    // The first entry is held on the extraction's thread; this one is free.
    EXPECT_NE(commits.thread_of_first(), std::this_thread::get_id());
    EXPECT_TRUE(w.extracting());
    EXPECT_TRUE(ended.isEmpty());
    // Meanwhile a second start does nothing.
    prompts.clear();
    w.decompress_files(archive, test_support::password("qorlm"));
    w.extract_now_btnClick();
    EXPECT_TRUE(prompts.asked().empty());

    commits.let_go(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 20000));
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.first().first().toInt(), 2);
    EXPECT_FALSE(w.extracting());
    EXPECT_EQ(ScratchDir::read(out + "two"), QByteArray("2"));
}

TEST_F(HeldExtraction, AWindowClosedMeanwhileClosesAtTheEnd)
{
    HeldCommits commits;
    const std::unique_ptr<Tarchive_frm> window = start({{"/p/one", "1"}, {"/p/two", "2"}, {"/p/three", "3"}}, commits);
    Tarchive_frm &w = *window;
    w.show();
    QSignalSpy ended(&w, &Tarchive_frm::extraction_ended);
    w.close();
    EXPECT_TRUE(w.isVisible());  // until the extraction has ended

    commits.let_go(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 20000));
    EXPECT_EQ(ended.first().first().toInt(), 3);
    EXPECT_EQ(ScratchDir::read(out + "three"), QByteArray("3"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

// The extraction's progress reaches the window's, in order, on the
// window's thread.
TEST_F(ArchiveWindows, ExtractionProgressComesOnTheWindowsThreadInOrder)
{
    class Noted : public archive::ArchiveProgress {
    public:
        QStringList events;
        bool elsewhere = false;
        void note(const QString &e)
        {
            elsewhere = elsewhere || QThread::currentThread() != qApp->thread();
            events << e;
        }
        void begin(const QString &heading, int count) override { note(QString("begin %1 %2").arg(heading).arg(count)); }
        void line(const QString &text, bool step) override { note((step ? "step " : "line ") + text); }
        void set_visible(bool on) override { note(on ? "shown" : "hidden"); }
        void end() override { note("end"); }
        void file_started(archive::Direction, const QString &source) override { note("started " + source); }
        void file_done(archive::Direction, const QString &source) override { note("done " + source); }
    } noted;
    const QString archive = dir.write("a.cmp", archive_test::build({{"/p/one", "1"}, {"/p/two", "2"}}, QString()));
    const QString out = dir.file("out/");
    QDir().mkpath(out);
    dir.write("out/two", "old");
    Tarchive_frm w(out, prompts);
    w.set_progress(&noted);
    w.set_archive_name(archive);
    ASSERT_TRUE(w.read_the_header(archive));
    noted.events.clear();
    prompts.push_answer(Answer::Ok);   // the total
    prompts.push_answer(Answer::Yes);  // replace "two"
    EXPECT_EQ(extracted(w, archive, "qorlm"), 2);
    EXPECT_FALSE(noted.elsewhere);
    EXPECT_EQ(noted.events.join(" | ").toStdString(),
              "begin De-compressing [2] files. 2 | step 0:one | step 1:two | started /p/one | done /p/one | "
              "hidden | shown | started /p/two | done /p/two | end");
}

// The window freed (the program going down): the extraction stops after
// the entry in hand and no longer reaches it.
TEST_F(HeldExtraction, AWindowFreedMeanwhileStopsItAfterTheEntryInHand)
{
    HeldCommits commits;
    std::unique_ptr<Tarchive_frm> window = start({{"/p/one", "1"}, {"/p/two", "2"}}, commits);
    prompts.clear();
    window.reset();

    // The entry in hand is finished, the next is not begun, and the end
    // shows nothing: the window is gone.
    commits.let_go(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !held_open(archive); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(commits.begun(), 1);
    EXPECT_EQ(ScratchDir::read(out + "one"), QByteArray("1"));
    EXPECT_FALSE(QFileInfo::exists(out + "two"));
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(ArchiveWindows, CompressorFrameTellsTheMainWindowAboutEachFile)
{
    // A stand-in main window noting the status lines (with their sender)
    // and the compressor's messages.
    QObject main_window;
    QStringList noted;
    platform::MessageHandlers h;
    h.on_copydata = [&](quintptr sender, const platform::CopyData &data) {
        noted.append(QString::number(sender) + " " + QString::fromUtf8(data.text()));
    };
    h.on_message = [&](unsigned msg, quintptr, qintptr) -> qintptr {
        noted.append(QString::number(msg));
        return 0;
    };
    const settings::RunWindows no_windows;
    Tcompressor_frame frame(no_windows, prompts);
    frame.set_main_window(platform::register_window(&main_window, h));
    const QString from = QString::number(frame.handle());  // the sender of the status lines
    const QString src = dir.write("src", "some bytes");
    const QString packed = dir.file("packed");
    EXPECT_EQ(frame.compress_file(src, packed), 1);
    EXPECT_EQ(frame.decompress_file(packed, dir.file("back")), 1);
    EXPECT_EQ(frame.decompress_file(src, dir.file("never")), -4);

    const auto msg = [](unsigned m) { return QString::number(m); };
    EXPECT_EQ(noted, (QStringList{from + " S#Compressing " + src, msg(platform::WM_COMPRESSING),
                                  msg(platform::WM_COMPRESS_DONE), from + " S#Compressed Ok.  " + src,
                                  from + " S#Decompressing " + packed, msg(platform::WM_DECOMPRESSING),
                                  msg(platform::WM_COMPRESS_DONE), from + " S#Decompressed Ok.  " + packed,
                                  from + " S#Decompressing " + src, msg(platform::WM_DECOMPRESSING),
                                  msg(platform::WM_DECOMPRESS_FAILED)}));
    EXPECT_EQ(prompts.box_texts(),
              QStringList{"DeCompression aborted.\rCould not write to output file.\rFile:" + dir.file("never")});
}

TEST_F(ArchiveWindows, CreationDialogChecks)
{
    const QString listed = dir.write("list.cmp", "x");
    Tcompress_dlg_frm d(prompts);
    d.set_folder(dir.path());
    d.set_files({listed});
    auto *ed1 = control<QLineEdit>(&d, "ed1");
    auto *ped1 = control<QLineEdit>(&d, "ped1");
    auto *ped2 = control<QLineEdit>(&d, "ped2");

    // A dot is dropped as it is typed.
    QTest::keyClicks(ed1, "report.old");
    EXPECT_EQ(ed1->text(), "reportold");
    EXPECT_EQ(prompts.box_texts(), QStringList{"No dot is allowed within the file name."});

    const struct {
        const char *what;
        QString name;
        bool password;
        QString first, second;
        QString box;
    } refusals[] = {
        {"placeholder", "enter_name", false, "", "", "The name of the archive to be created is not defined."},
        {"empty name", "", false, "", "", "The file name selected in not valid."},
        {"password differs", "n", true, "abc", "abd", "The second entry of the password is not the same"},
        {"blank password", "n", true, "", "", "The password can not be blank."},
        {"one of its files", "list", false, "", "", "The file name of the resulting compressed file can not exist"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.what);
        prompts.clear();
        ed1->setText(r.name);
        if (d.is_protected() != r.password)
            d.enable_password_btnClick();
        ped1->setText(r.first);
        ped2->setText(r.second);
        d.start_btnClick();
        ASSERT_EQ(prompts.box_texts().size(), 1);
        EXPECT_TRUE(prompts.box_texts().first().startsWith(r.box)) << prompts.box_texts().first().toStdString();
        EXPECT_EQ(d.result(), 0);
    }

    // Shown, the password is typed once.
    ed1->setText("made");
    if (!d.is_protected())
        d.enable_password_btnClick();
    control<QCheckBox>(&d, "cb_show_password")->setChecked(true);
    ped1->setText("secret");
    EXPECT_EQ(ped2->text(), "secret");

    // An existing archive is asked about; No aborts, Yes goes on (it is
    // replaced only when the new one is whole).
    dir.write("made.cmp", "old");
    prompts.clear();
    d.start_btnClick();
    EXPECT_EQ(prompts.box_texts().last(), "Operation was aborted.");
    EXPECT_EQ(d.result(), 0);
    prompts.clear();
    prompts.push_answer(Answer::Yes);
    d.start_btnClick();
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(d.archive_file(), dir.file("made.cmp"));
    EXPECT_EQ(test_support::text_of(d.take_password()), "secret");
    EXPECT_EQ(ScratchDir::read(dir.file("made.cmp")), QByteArray("old"));

    // Switching the password off empties it.
    d.enable_password_btnClick();
    EXPECT_TRUE(ped1->text().isEmpty());
    EXPECT_FALSE(control<QGroupBox>(&d, "gb_password")->isVisibleTo(&d));
}

// The Live Help button of both archive windows works the switch their
// opener hands over and shows the state it gives; without a switch, the
// button's own state.
TEST_F(ArchiveWindows, LiveHelpButtonWorksTheSwitchHandedOver)
{
    Tcompress_dlg_frm creation(prompts);
    Tarchive_frm contents(dir.path(), prompts);
    bool main_on = false;
    int flips = 0;
    const archive::LiveHelpToggle main_switch = [&] {
        ++flips;
        main_on = !main_on;
        return main_on;
    };
    const struct {
        QDialog *window;
        std::function<void()> hand_over;
        const char *control;
    } windows[] = {
        {&creation, [&] { creation.set_live_help_switch(main_switch); }, "ed1"},
        {&contents, [&] { contents.set_live_help_switch(main_switch); }, "sg1"},
    };
    for (const auto &c : windows) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        auto *button = control<QToolButton>(c.window, "live_help_btn");
        auto *shown_in = control<QWidget>(c.window, c.control);
        const auto shows = [&](bool on) {
            EXPECT_EQ(button->isChecked(), on);
            EXPECT_EQ(shown_in->cursor().shape(), on ? Qt::WhatsThisCursor : Qt::ArrowCursor);
        };
        button->click();
        shows(true);
        button->click();
        shows(false);

        c.hand_over();
        flips = 0;
        main_on = true;  // turned on elsewhere: the click turns it off
        button->click();
        EXPECT_EQ(flips, 1);
        shows(false);
        button->click();
        EXPECT_EQ(flips, 2);
        EXPECT_TRUE(main_on);
        shows(true);
        button->click();
        shows(false);
    }
}

TEST_F(ArchiveWindows, PasswordDialogRefusesABlankPassword)
{
    Tenter_compressed_file_password_frm p(prompts);
    auto *ok_btn = p.findChild<QPushButton *>("ok_btn");
    auto *me1 = p.findChild<QLineEdit *>("me1");
    ASSERT_TRUE(ok_btn && me1);
    p.show();
    QTest::mouseClick(ok_btn, Qt::LeftButton);
    EXPECT_EQ(prompts.box_texts(), QStringList{"The password can not be blank."});
    EXPECT_TRUE(p.isVisible());
    QTest::keyClicks(me1, "abc");
    QTest::mouseClick(ok_btn, Qt::LeftButton);
    EXPECT_EQ(p.result(), 1);
    EXPECT_EQ(me1->maxLength(), 16);
}

}  // namespace

namespace {

// The folder list opens on the folder the window was given, even when its
// parents were read before the list was shown, and stays where the user
// scrolled it when folders are read again later.
TEST_F(ArchiveWindows, FolderListShowsTheGivenFolderAndThenStaysPut)
{
    for (int i = 0; i < 60; ++i)
        QDir().mkpath(dir.file(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'))));
    const QString target = dir.file(QStringLiteral("zz/target"));
    QDir().mkpath(target);

    QWidget host;
    auto *column = new QVBoxLayout(&host);
    archive::FolderChooser chooser(&host);
    column->addWidget(chooser.folders);
    host.resize(320, 220);
    auto *model = qobject_cast<QFileSystemModel *>(chooser.folders->model());
    ASSERT_TRUE(model);
    QStringList loaded;
    QObject::connect(model, &QFileSystemModel::directoryLoaded,
                     [&](const QString &path) { loaded << QDir::cleanPath(path); });
    // Read, and no reveal of the chooser waiting to run.
    auto *reveal = chooser.findChild<QTimer *>();
    ASSERT_TRUE(reveal);
    const auto settled = [&](const QString &folder) {
        return [&, folder] { return loaded.contains(QDir::cleanPath(folder)) && !reveal->isActive(); };
    };
    chooser.set_folder(target);
    // The parents are read before the window shows.
    model->fetchMore(model->index(dir.path()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(dir.path())) == 61; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(settled(dir.path()), 10000)) << loaded.join(' ').toStdString();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QModelIndex current = chooser.folders->currentIndex();
    EXPECT_EQ(model->filePath(current), target);
    EXPECT_EQ(chooser.folder(), target + "/");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return chooser.folders->viewport()->rect().contains(chooser.folders->visualRect(current)); }, 3000))
        << chooser.folders->verticalScrollBar()->value();
    // Every parent read by now.
    ASSERT_TRUE(QTest::qWaitFor(settled(dir.file("zz")), 10000)) << loaded.join(' ').toStdString();

    // The user scrolls away by hand; folders are read again and sorted (as
    // when a box has been answered): the list stays where the user put it.
    QScrollBar *bar = chooser.folders->verticalScrollBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 4));
    bar->setValue(0);
    emit model->directoryLoaded(dir.path());
    emit model->directoryLoaded(dir.file("zz"));
    emit model->layoutChanged();
    // A reveal the reads started would run at the timer's turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reveal->isActive(); }, 5000));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(chooser.folder(), target + "/");
}

// The folder box of both archive windows names the folder their list shows,
// follows the list, and offers the volumes.
TEST_F(ArchiveWindows, FolderBoxNamesTheFolderTheListShows)
{
    const QString folder = dir.file(QStringLiteral("docs")) + QLatin1Char('/');
    const QString other = dir.file(QStringLiteral("docs/old")) + QLatin1Char('/');
    QDir().mkpath(other);
    Tcompress_dlg_frm creation(prompts);
    creation.set_folder(folder);
    Tarchive_frm contents(folder, prompts);
    for (archive::FolderChooser *chooser : {control<archive::FolderChooser>(&creation, "chooser"),
                                            control<archive::FolderChooser>(&contents, "destination")}) {
        SCOPED_TRACE(chooser->drives->objectName().toStdString());
        EXPECT_EQ(chooser->folder(), folder);
        EXPECT_EQ(chooser->drives->currentText(), folder);
        EXPECT_EQ(chooser->label->text(), folder);
        // The user picks another folder in the list.
        auto *model = qobject_cast<QFileSystemModel *>(chooser->folders->model());
        ASSERT_TRUE(model);
        chooser->folders->setCurrentIndex(model->index(other.chopped(1)));
        EXPECT_EQ(chooser->folder(), other);
        EXPECT_EQ(chooser->drives->currentText(), other);
        // The box offers the volumes; the root is one of them.
        const int root = chooser->drives->findData(QStringLiteral("/"));
        ASSERT_GE(root, 0);
        emit chooser->drives->activated(root);
        EXPECT_EQ(chooser->folder(), QStringLiteral("/"));
        EXPECT_EQ(chooser->drives->currentText(), QStringLiteral("/"));
    }
}

}  // namespace
