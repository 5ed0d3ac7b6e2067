/*
 * Drives the program's decrypt commands end to end on real containers in a scratch folder: to
 * files, to memory, by opening a single file and by dropping files on the window. A test queues
 * passwords and answers on the scripted prompter, calls the command, and then compares the
 * dialogs, the log rows, the files on disk and what the recording viewers were given. Replies are
 * used in the order they were queued, and a password dialog without a reply counts as cancelled.
 * Where a command hands its work to workers, the test has to wait for them before it looks at
 * results.
 */
#include "decrypt_fixture.h"
#include "app/open_by_kind.h"
#include "engine/enc_decr.h"
#include "../viewers/media_fixtures.h"
#include "viewers/avi_form.h"
#include "viewers/file_viewers.h"
#include "viewers/text_form.h"
#include "platform/worker_thread.h"
#include "support/controls.h"
#include "support/passwords.h"

#include "settings/program_settings.h"
#include "links/selected_files.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QStatusBar>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

using decrypt_test::DecryptWindowTest;
using platform::Answer;

// Flips a byte of a container's payload far from the stored name, so that
// it still decrypts, but to other bytes.
void damage(const QString &container)
{
    QFile f(container);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The container has to be longer than 40 bytes, otherwise the position is negative. An ASSERT
    // that fails in here leaves this helper, not the calling test, which carries on with its next
    // line.
    const qint64 at = f.size() - 40;
    ASSERT_TRUE(f.seek(at));
    char c = 0;
    ASSERT_TRUE(f.getChar(&c));
    // Reading the byte moved the position on by one, so it must be set back or the next byte would
    // be overwritten instead.
    ASSERT_TRUE(f.seek(at));
    // XOR with a value other than zero always gives a different byte, whatever was there before.
    ASSERT_TRUE(f.putChar(char(c ^ 0x5a)));
}

// The length depends on the seed, 5037 bytes for seed 1 and 5222 for seed 6, so a file that
// received another one's content is noticed.
QByteArray contents(int seed)
{
    return engine_test::pattern_bytes(5000 + seed * 37, unsigned(seed));
}

// ---- Decrypt to file ------------------------------------------------------

using DecryptToFileTest = DecryptWindowTest;

TEST_F(DecryptToFileTest, EveryCipherBesideTheContainer)
{
    // The pass that deletes comes first. The second pass makes the containers again under the same
    // names and expects them to stay.
    for (const bool delete_option : {true, false}) {
        SCOPED_TRACE(delete_option);
        run_settings.set(&settings::Options::del_after_dec, delete_option);
        QStringList containers;
        // The last argument alternates, so containers with and without that flag go through the
        // same run. The tests that expect an integrity failure set it.
        for (int cipher = 1; cipher <= 6; ++cipher)
            containers << container(QStringLiteral("c%1.bin.mvn").arg(cipher), contents(cipher), "pw", cipher, cipher % 2 == 0);
        select(containers);
        prompter.clear();
        prompter.push_reply(QStringLiteral("pw"));
        program->commands().tbn_decrClick();
        // The click returns while workers may still be running; files, log and counters are
        // settled only after this wait.
        ASSERT_TRUE(workers_ended(30000));

        // One question covers the six containers.
        EXPECT_EQ(dialogs(), QStringList{QStringLiteral("password Files Selected: [6]")});
        EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('\n').toStdString();
        for (int cipher = 1; cipher <= 6; ++cipher) {
            SCOPED_TRACE(cipher);
            EXPECT_EQ(test_support::ScratchDir::read(files.file(QStringLiteral("c%1.bin").arg(cipher))), contents(cipher));
            EXPECT_EQ(QFile::exists(containers[cipher - 1]), !delete_option);
            // Removed so that the second pass cannot succeed on files left by the first.
            QFile::remove(files.file(QStringLiteral("c%1.bin").arg(cipher)));
        }
        // Six rows are expected in the second pass too, so the log must not keep the rows of the
        // run before.
        ASSERT_EQ(log_rows().size(), 6);
        EXPECT_EQ(log_rows()[0], QStringLiteral("<c1.bin.mvn> Decrypted to: <c1.bin>|OK"));
        EXPECT_EQ(windows.selected->countLb1(), 0);
        EXPECT_FALSE(program->selected_files().work_in_progress());
        EXPECT_EQ(program->workers().live_workers(), 0);
    }
}

// One run with three outcomes: a success, a wrong password and a damaged payload. A failure must
// not stop the other files, and the log keeps the order of the selection.
TEST_F(DecryptToFileTest, WrongPasswordAndRecordMismatchAreFailures)
{
    const QString right = container(QStringLiteral("right.txt.mvn"), "right one");
    const QString other = container(QStringLiteral("other.txt.mvn"), "other one", "not pw");
    const QString damaged = container(QStringLiteral("damaged.bin.mvn"), contents(1), "pw", 4, true);
    damage(damaged);
    // The option has to be on, or the checks below that failed containers stay would prove
    // nothing.
    ASSERT_TRUE(run_settings.get(&settings::Options::del_after_dec));
    select({right, other, damaged});
    prompter.push_reply(QStringLiteral("pw"));
    program->commands().tbn_decrClick();
    ASSERT_TRUE(workers_ended(30000));

    EXPECT_EQ(log_rows(), (QStringList{
                              QStringLiteral("<right.txt.mvn> Decrypted to: <right.txt>|OK"),
                              QStringLiteral("other.txt.mvn Wrong password. Code (-1)|ERROR"),
                              QStringLiteral("damaged.bin.mvn Integrity Record does not match the resulting file. Code (-15)|ERROR"),
                          }));
    EXPECT_FALSE(QFile::exists(right));
    EXPECT_TRUE(QFile::exists(other));
    // A wrong password must not leave an output file behind either, not even an empty one.
    EXPECT_FALSE(QFile::exists(files.file(QStringLiteral("other.txt"))));
    // The damaged container stays although the option wipes containers.
    EXPECT_TRUE(QFile::exists(damaged));
    EXPECT_TRUE(w->m3_text().contains(QStringLiteral("ERROR. Integrity Record does not match resulting file.#")));
}

// The missing file is selected last, yet a.txt.mvn is not decrypted: the command goes through the
// selection before it starts a worker. For that reason nothing is waited for here.
TEST_F(DecryptToFileTest, MissingFileStopsTheWholeCommand)
{
    const QString a = container(QStringLiteral("a.txt.mvn"), "a");
    const QString gone = files.file(QStringLiteral("gone.txt.mvn"));
    select({a, gone});
    prompter.push_reply(QStringLiteral("pw"));
    program->commands().tbn_decrClick();
    // One missing file leads to three boxes. After the report that it was not found, clearing its
    // attributes fails as well, and then the whole operation is stopped.
    EXPECT_EQ(prompter.box_texts(),
              (QStringList{QStringLiteral("The file: \r") + gone + QStringLiteral("\r\rwas not found in the directory specified."),
                           QStringLiteral("Could not clear the file attributes for the file:\r") + gone +
                               QStringLiteral("\rDecryption is now stopping.\rCheck that the file is not write protected."),
                           QStringLiteral("Decryption operation has now been stopped.")}));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(files.file(QStringLiteral("a.txt"))));
    // The list is emptied although nothing was decrypted.
    EXPECT_EQ(windows.selected->countLb1(), 0);
    EXPECT_TRUE(w->m3_text().contains(QStringLiteral("File not found.") + gone + QStringLiteral("#")));
}

TEST_F(DecryptToFileTest, OldFormatInTheSelectionIsAskedAbout)
{
    const QString old = files.write(QStringLiteral("old.mvo"), "old");
    const QString a = container(QStringLiteral("a.txt.mvn"), "a");
    select({old, a});
    prompter.push_reply(QStringLiteral("pw"));
    // No leaves the old file out and lets the run go on with the container after it.
    prompter.push_answer(Answer::No);
    program->commands().tbn_decrClick();
    ASSERT_TRUE(workers_ended(30000));
    EXPECT_EQ(prompter.box_texts(),
              QStringList{QStringLiteral("The File: [") + old +
                          QStringLiteral("]\rHas been created by an earlier version of MVN.\rThe file can only be decrypted in Compatibility mode.\rFor more information see the help file.\r\rDo you want to decrypt the file using compatibility mode? ")});
    EXPECT_EQ(test_support::ScratchDir::read(files.file(QStringLiteral("a.txt"))), "a");
}

TEST_F(DecryptToFileTest, AllAtOnceAndThreadFailures)
{
    run_settings.set(&settings::Options::all_threads_dec, true);
    QStringList containers;
    for (int i = 0; i < 3; ++i)
        containers << container(QStringLiteral("f%1.txt.mvn").arg(i), contents(i));
    select(containers);
    prompter.push_reply(QStringLiteral("pw"));
    program->commands().tbn_decrClick();
    // This waits for events instead of polling, so the end of a worker has to reach this thread as
    // an event. Unlike workers_ended() it has no time limit.
    while (program->workers().live_workers() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(log_rows().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test_support::ScratchDir::read(files.file(QStringLiteral("f%1.txt").arg(i))), contents(i));

    // A worker whose thread cannot be made: its box, then the next file.
    run_settings.set(&settings::Options::all_threads_dec, false);
    const QString x = container(QStringLiteral("x.txt.mvn"), "x");
    const QString y = container(QStringLiteral("y.txt.mvn"), "y");
    select({x, y});
    prompter.clear();
    prompter.push_reply(QStringLiteral("pw"));
    // Just the next thread fails, which is the one for x.txt.mvn; y.txt.mvn then gets a working
    // one. The count goes back to 0 after the click so that no later worker is hit.
    program->workers().fail_next_threads(1);
    program->commands().tbn_decrClick();
    program->workers().fail_next_threads(0);
    ASSERT_TRUE(workers_ended(30000));
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("Could not create the decryption thread.")});
    EXPECT_FALSE(QFile::exists(files.file(QStringLiteral("x.txt"))));
    EXPECT_EQ(test_support::ScratchDir::read(files.file(QStringLiteral("y.txt"))), "y");
}

TEST_F(DecryptToFileTest, CommandOpenedDuringTheRunKeepsThePasswordOfTheRun)
{
    // With all workers at once the run lets the message loop go between
    // files; a container opened meanwhile asks and clears its own password.
    run_settings.set(&settings::Options::all_threads_dec, true);
    const QString a = container(QStringLiteral("a.txt.mvn"), "a");
    const QString b = container(QStringLiteral("b.txt.mvn"), "b");
    const QString other = container(QStringLiteral("o.txt.mvn"), "o", "other");
    select({a, b});
    // The order matters: the first reply goes to the run over a and b, the second to the container
    // that is opened in between.
    prompter.push_reply(QStringLiteral("pw"));
    prompter.push_reply(QStringLiteral("other"));
    // Set before the click, the timer can fire only once the event loop turns, which happens
    // inside the run. Passing the window as context drops the call if the window is destroyed
    // first.
    QTimer::singleShot(0, w, [this, other] { program->commands().decrypt_one_to_file(other); });
    program->commands().tbn_decrClick();
    while (program->workers().live_workers() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(test_support::ScratchDir::read(files.file(QStringLiteral("o.txt"))), "o");
    EXPECT_EQ(test_support::ScratchDir::read(files.file(QStringLiteral("a.txt"))), "a");
    // If the inner command had cleared or replaced the password of the run, a container started
    // after it would fail here.
    EXPECT_EQ(test_support::ScratchDir::read(files.file(QStringLiteral("b.txt"))), "b");
}

TEST_F(DecryptToFileTest, PasswordRefusals)
{
    program->commands().tbn_decrClick();
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("You have not selected any files to decrypt.")});
    const QString a = container(QStringLiteral("a.txt.mvn"), "a");
    select({a});
    prompter.clear();
    program->commands().tbn_decrClick();  // cancelled
    EXPECT_TRUE(prompter.box_texts().isEmpty());
    // A cancel leaves the selection in place, so the next click works on the same file.
    EXPECT_EQ(windows.selected->countLb1(), 1);
    // An empty reply is a dialog confirmed with a blank password. That is refused with a box,
    // whereas the cancel above passes in silence.
    prompter.push_reply(QString());
    program->commands().tbn_decrClick();
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("You may not use blank password.\rOperation aborted.")});
    EXPECT_TRUE(QFile::exists(a));
}

// ---- Decrypt to memory ----------------------------------------------------

using DecryptToMemoryTest = DecryptWindowTest;

TEST_F(DecryptToMemoryTest, ResultsAndWhatIsShown)
{
    const QByteArray plain = "decrypted bytes\n";
    // The containers are encrypted with "pw", and the password field is what the command is given.
    // In the rows, 0 means decrypted and of a viewable kind, 3 decrypted but of a kind not viewed
    // from memory, 2 a wrong password and -15 an integrity mismatch. The two failures give "hash"
    // and "err" where the inner extension would be.
    struct Row {
        const char *name;
        const char *password;
        bool record_damaged;
        bool thumbnails, text, media_loads;
        // When this is false, a picture is decrypted with result 0 but no thumbnail is added and
        // no choice is offered.
        bool add_thumbnail;
        int result;
        const char *inner_ext;
        const char *shown;       // what the viewers got ("" none)
        bool choice_asked;       // the path ended in the choice dialog
    } rows[] = {
        {"pic.jpg.mvn", "pw", false, true, false, true, true, 0, ".jpg", "thumbnail .jpg", false},
        {"pic.jpg.mvn", "pw", false, true, false, true, false, 0, ".jpg", "", false},
        {"pic.jpg.mvn", "pw", false, false, false, true, true, 0, ".jpg", "", true},
        {"notes.txt.mvn", "pw", false, false, true, true, true, 0, ".txt", "text", false},
        {"notes.txt.mvn", "pw", false, false, false, true, true, 0, ".txt", "", true},
        {"song.mp3.mvn", "pw", false, false, false, false, true, 0, ".mp3", "media", false},
        {"letter.doc.mvn", "pw", false, true, true, true, true, 3, ".doc", "", false},
        // Web pages are viewed from the disk only.
        {"page.html.mvn", "pw", false, true, true, true, true, 3, ".html", "", false},
        {"notes.txt.mvn", "wrong", false, true, true, true, true, 2, "hash", "", false},
        {"notes.txt.mvn", "pw", true, true, true, true, true, -15, "err", "", false},
        {"pic.jpg.mvn", "pw", true, true, true, true, false, -15, "err", "", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << " " << row.result << " " << row.inner_ext);
        // Fresh viewers for each row, so that shown holds what this row produced and no switch
        // carries over.
        viewers = decrypt_test::RecordingViewers();
        viewers.kinds.thumbnails = row.thumbnails;
        viewers.kinds.text = row.text;
        viewers.kinds.media = true;
        viewers.media_loads = row.media_loads;
        prompter.clear();
        const QString c = container(QString::fromUtf8(row.name), plain, "pw", 3, true);
        if (row.record_damaged)
            damage(c);
        QString inner;
        QByteArray stream;
        EXPECT_EQ(program->commands().decrypt_to_memory(c, inner, test_support::password(QString::fromUtf8(row.password)), stream, row.add_thumbnail), row.result);
        // On success this is the extension below ".mvn": "pic.jpg.mvn" gives ".jpg".
        EXPECT_EQ(inner, QString::fromUtf8(row.inner_ext));
        // The caller's stream holds the plaintext until the caller drops it;
        // a failure leaves nothing in it.
        EXPECT_EQ(stream == plain, row.result == 0 || row.result == 3);
        if (row.result < 0 || row.result == 1 || row.result == 2) {
            EXPECT_TRUE(stream.isEmpty());
        }
        // Tests the first character, so an empty string means that no viewer may have been called.
        if (*row.shown) {
            ASSERT_EQ(viewers.shown.size(), 1u);
            EXPECT_EQ(viewers.shown[0].kind, QString::fromUtf8(row.shown));
            EXPECT_EQ(viewers.shown[0].contents, plain);
            // Text and media go to their viewer in memory, by their name.
            const bool viewer = !viewers.shown[0].kind.startsWith(QStringLiteral("thumbnail"));
            EXPECT_EQ(viewers.shown[0].memory, viewer);
            if (viewer) {
                // chopped(4) takes off ".mvn": "notes.txt.mvn" must be shown as "notes.txt".
                EXPECT_EQ(viewers.shown[0].file, QString::fromUtf8(row.name).chopped(4));
            }
        } else {
            EXPECT_TRUE(viewers.shown.empty());
        }
        // No reply is queued for the choice dialog, so those rows end there with nothing shown.
        EXPECT_EQ(dialogs().size(), row.choice_asked ? 1 : 0) << dialogs().join('\n').toStdString();
        // Nothing decrypted is written to the temporary folder.
        EXPECT_TRUE(QDir(program->configuration().temp_dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty());
        // Several rows use the same container name, so the file is removed before the next row
        // makes its own, perhaps damaged, one.
        QFile::remove(c);
    }
}

TEST_F(DecryptToMemoryTest, UnviewableKindTellsWhy)
{
    // Only pictures, text, sound and video are viewed from memory.
    for (const char *ext : {".doc", ".html", ".htm"}) {
        SCOPED_TRACE(ext);
        prompter.clear();
        const QString c = container(QStringLiteral("letter") + QLatin1String(ext) + QStringLiteral(".mvn"), "x");
        QString inner;
        QByteArray stream;
        program->commands().decrypt_to_memory(c, inner, test_support::password(QStringLiteral("pw")), stream, true);
        EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("This type of file: ") + QLatin1String(ext) +
                                                    QStringLiteral(" cannot be viewed in memory.")});
    }
}

TEST_F(DecryptToMemoryTest, FileInMemoryIsShownUnderItsStoredName)
{
    viewers.kinds.text = true;
    viewers.kinds.bytes = true;
    // The container's own name and the name stored in it differ on purpose. The viewer has to be
    // given "notes.txt", not "RANDOMNAME.txt".
    const QString c = container(QStringLiteral("RANDOMNAME.txt.mvn"), "one\n", "pw", 1, false,
                                QStringLiteral("notes.txt"));
    const QString pic = container(QStringLiteral("pic.gif.mvn"), "gif");
    QString inner;
    QByteArray stream;
    ASSERT_EQ(program->commands().decrypt_to_memory(c, inner, test_support::password(QStringLiteral("pw")), stream, true), 0);
    // A picture without the thumbnails window: the choice dialog, under the
    // stored name; its bytes are viewed from memory.
    prompter.push_reply(2);
    ASSERT_EQ(program->commands().decrypt_to_memory(pic, inner, test_support::password(QStringLiteral("pw")), stream, true), 0);
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("choice File: pic.gif")});
    ASSERT_EQ(viewers.shown.size(), 2u);
    EXPECT_EQ(viewers.shown[0].kind, QStringLiteral("text"));
    EXPECT_EQ(viewers.shown[0].file, QStringLiteral("notes.txt"));
    EXPECT_EQ(viewers.shown[1].kind, QStringLiteral("bytes"));
    EXPECT_EQ(viewers.shown[1].file, QStringLiteral("pic.gif"));
    for (const auto &s : viewers.shown)
        EXPECT_TRUE(s.memory);

    // The desktop's programs cannot be given a file that is in memory only.
    prompter.clear();
    prompter.push_reply(1);
    program->commands().decrypt_to_memory(pic, inner, test_support::password(QStringLiteral("pw")), stream, true);
    EXPECT_EQ(prompter.box_texts(), QStringList{app::desktop_open_failed_text(QStringLiteral("pic.gif"))});
    // Still the two entries from before: the failed attempt must not fall back to a viewer, nor
    // write a copy to the temporary folder.
    EXPECT_EQ(viewers.shown.size(), 2u);
    EXPECT_TRUE(QDir(program->configuration().temp_dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(DecryptToMemoryTest, RealViewersShowTextAndSoundWithNoFileOnDisk)
{
    // A local object that the program will point to. It must outlive that program, which is why
    // the test closes the program itself at the end and sets viewer_link back.
    viewers::FileViewers real{run_settings, prompter};
    // The program again, with the real viewers.
    close_program();
    viewer_link = &real;
    make_program(app::CommandLine({QStringLiteral("--")}, files.path()));
    app::connect_windows(*program, windows);
    const QByteArray text = "the secret notes\n";
    const QByteArray wav = media_fixtures::wav_tone(300);
    const QString notes = container(QStringLiteral("notes.txt.mvn"), text);
    const QString tone = container(QStringLiteral("tone.wav.mvn"), wav);
    for (const QString &c : {notes, tone}) {
        QString inner;
        QByteArray stream;
        ASSERT_EQ(program->commands().decrypt_to_memory(c, inner, test_support::password(QStringLiteral("pw")), stream, true), 0)
            << prompter.box_texts().join('|').toStdString();
    }
    EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('|').toStdString();

    Ttext_frm *viewer = nullptr;
    Tavi_frm *player = nullptr;
    // The viewers open as windows of their own, so they are looked for among the top-level
    // widgets. The first match of each type is kept, and the loop goes on until it has seen them
    // all.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        viewer = viewer ? viewer : qobject_cast<Ttext_frm *>(top);
        player = player ? player : qobject_cast<Tavi_frm *>(top);
    }
    // Stops the test here if a window was not found, since the lines below use both pointers.
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(player);
    EXPECT_EQ(control<QPlainTextEdit>(viewer, "re1")->toPlainText(), QString::fromLatin1(text));
    EXPECT_EQ(control<QLabel>(viewer, "sb1_name")->text(), QStringLiteral("notes.txt"));
    EXPECT_EQ(player->state().display_name, QStringLiteral("tone.wav"));
    EXPECT_TRUE(player->state().sound_mode);
    // Nothing in the temporary folder, nothing beside the containers.
    EXPECT_TRUE(QDir(program->configuration().temp_dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
        << QDir(program->configuration().temp_dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
    // entryList() sorts by name by default, so the order is fixed. An extra file beside the
    // containers would make the lists differ.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("notes.txt.mvn"), QStringLiteral("tone.wav.mvn")}));
    viewer->close();
    player->close();
    // Deletions requested by closing are only posted. They are carried out here, while the real
    // viewers and the program still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    close_program();
    // Points back to the fixture's recorder before the local object goes out of scope, so that no
    // pointer to it remains.
    viewer_link = &viewers;
}

TEST_F(DecryptToMemoryTest, CommandRowsAndState)
{
    viewers.kinds.thumbnails = true;
    // Three outcomes in one run under the single password "pw": a picture that is shown, a
    // container with another password, and a document that cannot be viewed.
    const QString pic = container(QStringLiteral("pic.jpg.mvn"), "jpeg");
    const QString other = container(QStringLiteral("other.gif.mvn"), "gif", "other");
    const QString doc = container(QStringLiteral("a.doc.mvn"), "doc");
    select({pic, other, doc});
    prompter.push_reply(QStringLiteral("pw"));
    bool during = false;
    QTimer probe;
    // The state is true just while the run lasts, so it cannot be checked before or after. The
    // timer fires as the event loop turns, and one sighting is enough to set the flag.
    QObject::connect(&probe, &QTimer::timeout, [&] { during = during || program->state().decrypting_to_memory(); });
    probe.start(0);
    program->commands().tbn_decr_to_memClick();
    ASSERT_TRUE(workers_ended(30000));
    // The probe writes to a local variable and reads the program's state, so it is stopped as soon
    // as the run is over.
    probe.stop();
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("password File count: 3")});
    EXPECT_EQ(log_rows(), (QStringList{QStringLiteral("Decrypted: ") + pic + QStringLiteral("|ok"),
                                       QStringLiteral("Incorrect password for: other.gif.mvn|Password?"),
                                       QStringLiteral("a.doc.mvn is not viewable image. Cannot display it.|File type")}));
    EXPECT_TRUE(windows.log->isVisible());  // it holds rows that are not "ok"
    EXPECT_TRUE(during);
    EXPECT_FALSE(program->state().decrypting_to_memory());
    EXPECT_FALSE(program->selected_files().work_in_progress());
    EXPECT_EQ(windows.selected->countLb1(), 0);
    EXPECT_EQ(viewers.thumbnails, 1);
}

TEST_F(DecryptToMemoryTest, ClosingDuringTheCommandLeavesNoPlaintext)
{
    // The window is closed while the command lets the message loop run; the
    // file in hand is still decrypted and handed to a viewer, in memory:
    // nothing of it is in the temporary folder afterwards.
    viewers.kinds.bytes = true;
    const QString c = container(QStringLiteral("notes.txt.mvn"), "secret notes\n");
    select({c});
    prompter.push_reply(QStringLiteral("pw"));
    prompter.push_reply(2);  // the choice: view the bytes
    prompter.push_answer(Answer::Yes);  // exit while the command's worker runs
    // The close is requested in advance and takes effect when the command first lets the event
    // loop run, in the middle of the work.
    QTimer::singleShot(0, w, [this] { w->close(); });
    program->commands().tbn_decr_to_memClick();
    ASSERT_TRUE(workers_ended(30000));
    // Taken before close_program(), since the configuration is read through the program.
    const QString temp = program->configuration().temp_dir();
    close_program();
    // Looks for files whose names begin with "~@~", hidden ones included. The folder listing is
    // added to the message if the check fails.
    EXPECT_TRUE(QDir(temp).entryList({QStringLiteral("~@~*")}, QDir::Files | QDir::Hidden).isEmpty())
        << QDir(temp).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

// The containers are decrypted on a worker; Stop, pressed while the first
// one is in hand, ends the run there: the rest are not decrypted.
TEST_F(DecryptToMemoryTest, StopEndsTheRunAfterTheContainerInHand)
{
    const QString first = container(QStringLiteral("a.doc.mvn"), "doc");
    const QString second = container(QStringLiteral("b.doc.mvn"), "doc");
    select({first, second});
    // Stop is pressed as the first container's row reaches the log, while
    // the worker waits for the window's thread.
    QAbstractItemModel *log_model = windows.log->findChild<QTableView *>()->model();
    // The model is passed as context, so the connection ends with it. The click happens inside the
    // signal for the new row, before the second container can be taken up.
    QObject::connect(log_model, &QAbstractItemModel::rowsInserted, log_model,
                     [this] { control<QPushButton>(windows.progress, "stop_operations_btn")->click(); });
    prompter.push_reply(QStringLiteral("pw"));
    program->commands().tbn_decr_to_memClick();
    // The click has already returned and the run is still on: the command works in the background,
    // so the results are read after the wait.
    EXPECT_TRUE(program->state().decrypting_to_memory());
    ASSERT_TRUE(workers_ended(30000));
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("This type of file: .doc cannot be viewed in memory.")});
    // The container in hand still gets its row and its box; none appear for b.doc.mvn.
    EXPECT_EQ(log_rows(), QStringList{QStringLiteral("a.doc.mvn is not viewable image. Cannot display it.|File type")});
    EXPECT_EQ(program->selected_files().count(), 0);  // Stop empties the list
    EXPECT_FALSE(program->state().decrypting_to_memory());
    EXPECT_FALSE(program->selected_files().work_in_progress());
}

// ---- Opening a file by its kind -------------------------------------------

using OpenByKindTest = DecryptWindowTest;

// The question speaks of a temporary file, but after Yes the text goes to its viewer from memory.
// The temporary folder and the container's folder are both checked for copies, and the container
// itself stays.
TEST_F(OpenByKindTest, ContainerOfTextIsViewedFromMemory)
{
    viewers.kinds.text = true;
    const QString c = container(QStringLiteral("notes.txt.mvn"), "the notes");
    prompter.push_answer(Answer::Yes);
    prompter.push_reply(QStringLiteral("pw"));
    // No wait for workers follows, because the text must already have been shown when the call
    // returns.
    EXPECT_EQ(program->commands().operate_on_file(c, false), 0);
    EXPECT_EQ(prompter.box_texts(),
              QStringList{QStringLiteral("Even if you decrpypt this file:notes.txt\rto memory you cannot view it.\rDo you want to decrypt it to a temporary file and view it?")});
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("password ") + c});
    ASSERT_EQ(viewers.shown.size(), 1u);
    EXPECT_EQ(viewers.shown[0].kind, QStringLiteral("text"));
    EXPECT_TRUE(viewers.shown[0].memory);
    EXPECT_EQ(viewers.shown[0].contents, "the notes");
    EXPECT_EQ(viewers.shown[0].file, QStringLiteral("notes.txt"));
    EXPECT_TRUE(QFile::exists(c));
    EXPECT_TRUE(QDir(program->configuration().temp_dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(QDir(files.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("notes.txt.mvn")});
}

TEST_F(OpenByKindTest, FailedDecryptionForViewingOpensNothing)
{
    viewers.kinds.text = true;
    const QString wrong = container(QStringLiteral("w.txt.mvn"), "x", "other");
    const QString damaged = container(QStringLiteral("d.txt.mvn"), contents(2), "pw", 5, true);
    damage(damaged);
    // A wrong password gives a box and no log row; a damaged payload gives both.
    const struct {
        QString file;
        QString box;
        QStringList rows;
    } rows[] = {
        {wrong, QStringLiteral("The password used is not correct for the file."), {}},
        {damaged, QStringLiteral("An error occured while trying to decrypt the file."),
         {QStringLiteral("d.txt.mvn Integrity Record does not match the resulting file. Code (-15)|ERROR")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        prompter.clear();
        // The whole log is compared for each row, so rows from the previous file must go first.
        windows.log->clear_memo();
        prompter.push_answer(Answer::Yes);
        prompter.push_reply(QStringLiteral("pw"));
        program->commands().operate_on_file(row.file, false);
        // The first box is the question answered with Yes, so the error is the second. value()
        // returns an empty string if there is no second box, which fails the comparison instead of
        // reading past the end.
        EXPECT_EQ(prompter.box_texts().value(1), row.box);
        EXPECT_EQ(log_rows(), row.rows);
        EXPECT_TRUE(viewers.shown.empty());
        EXPECT_TRUE(temp_copies().isEmpty()) << temp_copies().join(' ').toStdString();
        EXPECT_TRUE(QFile::exists(row.file));
    }
}

// A document has no viewer that works from memory, so opening it offers decryption to a file
// instead. The output goes beside the container, written by a worker.
TEST_F(OpenByKindTest, OtherContainersAreOfferedDecryptionToAFile)
{
    const QString c = container(QStringLiteral("letter.doc.mvn"), "letter");
    prompter.push_answer(Answer::Yes);
    prompter.push_reply(QStringLiteral("pw"));
    program->commands().operate_on_file(c, false);
    ASSERT_TRUE(workers_ended(30000));
    EXPECT_EQ(prompter.box_texts(),
              QStringList{QStringLiteral("This file cannot be dealt with unless decrypted to file.\rDo you want to decrypt it now?")});
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("password ") + c});
    EXPECT_EQ(test_support::ScratchDir::read(files.file(QStringLiteral("letter.doc"))), "letter");
}

TEST_F(OpenByKindTest, PicturesAndFilesWithoutExtensionGoToMemory)
{
    viewers.kinds.thumbnails = true;
    const QString pic = container(QStringLiteral("pic.jpg.mvn"), "jpeg");
    // The file name has no extension, so the kind cannot be known before decryption; it comes from
    // the stored name "shot.gif".
    const QString bare = container(QStringLiteral("RANDOMNAMEX"), "bare", "pw", 1, false, QStringLiteral("shot.gif"));
    for (const QString &c : {pic, bare}) {
        SCOPED_TRACE(c.toStdString());
        prompter.clear();
        viewers.shown.clear();
        prompter.push_reply(QStringLiteral("pw"));
        program->commands().operate_on_file(c, false);
        // This is the same question the memory command asks, unlike the one for a text container,
        // which names the file.
        EXPECT_EQ(dialogs(), QStringList{QStringLiteral("password File count: 1")});
        ASSERT_EQ(viewers.shown.size(), 1u);
        EXPECT_TRUE(viewers.shown[0].kind.startsWith(QStringLiteral("thumbnail")));
    }
    // Without the option a file without extension is not a container.
    run_settings.set(&settings::Options::No_extension, false);
    prompter.clear();
    program->commands().operate_on_file(bare, false);
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("choice File: RANDOMNAMEX")});
}

TEST_F(OpenByKindTest, PlainFilesByKind)
{
    // With the viewer kinds switched on, the extension alone decides. Web pages also depend on the
    // state set in the next line.
    viewers.kinds = {true, true, true, true, true, true};
    program->state().set_web_viewer_available(true);
    const struct {
        const char *name;
        const char *shown;  // "" when the choice dialog is asked
    } rows[] = {
        {"read.txt", "text"}, {"page.htm", "web"}, {"clip.avi", "media"}, {"pack.cmp", "archive"},
        {"pic.bmp", "images"}, {"sheet.xls", ""}, {"tool.exe", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString f = files.write(QString::fromUtf8(row.name), "data");
        prompter.clear();
        viewers.shown.clear();
        // Queued for each row, but used just by the two that reach the choice dialog, "sheet.xls"
        // and "tool.exe".
        prompter.push_reply(2);  // the choice: view the bytes
        EXPECT_EQ(program->commands().operate_on_file(f, false), 0);
        ASSERT_EQ(viewers.shown.size(), 1u);
        const bool choice = !*row.shown;
        EXPECT_EQ(viewers.shown[0].kind, choice ? QStringLiteral("bytes") : QString::fromUtf8(row.shown));
        EXPECT_EQ(dialogs(), choice ? QStringList{QStringLiteral("choice File: ") + QString::fromUtf8(row.name)} : QStringList());
        // These are the user's own files and not temporary copies, so no viewer may be told to
        // delete them.
        EXPECT_FALSE(viewers.shown[0].delete_after);
        EXPECT_TRUE(QFile::exists(f));
    }
}

TEST_F(OpenByKindTest, ProgramStartsDirectlyWithoutAShell)
{
    // A name a shell would split into a second command.
    const QString script = files.write(QStringLiteral("run;touch pwned.exe"),
                                       "#!/bin/sh\necho started > \"$(dirname \"$0\")/marker\"\n");
    // Without the execute permission the system would refuse to start the script and no marker
    // would appear.
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(program->commands().operate_on_file(script, false), 0);
    // The program runs on its own after the call returns, so the marker is waited for, up to a
    // minute.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(files.file(QStringLiteral("marker"))); }, 60000));
    EXPECT_FALSE(QFile::exists(files.file(QStringLiteral("pwned.exe"))));
    // touch would create the file in its working directory, which need not be the script's folder,
    // so the program's folder is searched too.
    EXPECT_TRUE(QDir(program->configuration().dir()).entryList({QStringLiteral("pwned*")}).isEmpty());
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(OpenByKindTest, MissingFileActivatedInTheBrowser)
{
    const QString gone = files.file(QStringLiteral("gone.txt"));
    program->commands().a_node_was_picked(gone);
    // One activation of a missing file is expected to show the same box twice.
    EXPECT_EQ(prompter.box_texts(), (QStringList{QStringLiteral("The file:") + gone + QStringLiteral("\rdoes not exist.")}) +
                                        QStringList{QStringLiteral("The file:") + gone + QStringLiteral("\rdoes not exist.")});
    program->commands().a_node_was_picked(QString());
    // An empty path is ignored: the count stays at the two boxes from before.
    EXPECT_EQ(prompter.asked().size(), 2u);
}

// ---- Drops ----------------------------------------------------------------

using DropTest = DecryptWindowTest;

TEST_F(DropTest, DroppedContainerDecryptsBesideItself)
{
    for (const bool delete_option : {true, false}) {
        SCOPED_TRACE(delete_option);
        run_settings.set(&settings::Options::del_after_dec, delete_option);
        // Cleared for each pass, because the record below is compared as a whole.
        browser_changes->clear();
        prompter.clear();
        const QString c = container(QStringLiteral("d.bin.mvn"), contents(3), "pw", 2, true);
        prompter.push_reply(QStringLiteral("pw"));
        program->commands().WMDropFiles({c});
        // A dropped container is wiped on a worker.
        ASSERT_TRUE(workers_ended(30000));
        EXPECT_EQ(dialogs(), QStringList{QStringLiteral("password ") + c});
        EXPECT_TRUE(prompter.box_texts().isEmpty());
        EXPECT_EQ(test_support::ScratchDir::read(files.file(QStringLiteral("d.bin"))), contents(3));
        EXPECT_EQ(QFile::exists(c), !delete_option);
        // The false comes before the work and the true after it, as one pair for the one dropped
        // file.
        EXPECT_EQ(*browser_changes, (QList<bool>{false, true}));
        // Output and container are removed so that the second pass starts with neither. The
        // container is already gone after the first pass, where remove() merely returns false.
        QFile::remove(files.file(QStringLiteral("d.bin")));
        QFile::remove(c);
    }
}

TEST_F(DropTest, DroppedContainerThatFailsIsKept)
{
    // With deletion on, the containers can survive only because their decryption failed.
    ASSERT_TRUE(run_settings.get(&settings::Options::del_after_dec));
    const QString damaged = container(QStringLiteral("d.bin.mvn"), contents(4), "pw", 6, true);
    damage(damaged);
    const QString other = container(QStringLiteral("o.bin.mvn"), "o", "other");
    prompter.push_answer(Answer::Yes);  // one password for both
    prompter.push_reply(QStringLiteral("pw"));
    program->commands().WMDropFiles({damaged, other});
    // A dropped container is wiped on a worker.
    ASSERT_TRUE(workers_ended(30000));
    // The first box is the question whether one password serves both files, so it is left out of
    // the comparison.
    EXPECT_EQ(prompter.box_texts().mid(1),
              (QStringList{QStringLiteral("An error occured while trying to decrypt the file."),
                           QStringLiteral("The password entered is not correct for file.")}));
    // Just the damaged container gets a log row; the wrong password is reported by its box alone.
    EXPECT_EQ(log_rows(), QStringList{QStringLiteral("d.bin.mvn Integrity Record does not match the resulting file. Code (-15)|ERROR")});
    EXPECT_TRUE(QFile::exists(damaged));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_FALSE(QFile::exists(files.file(QStringLiteral("o.bin"))));
    // One false and true pair per dropped file, and a failed file must complete its pair as well.
    EXPECT_EQ(*browser_changes, (QList<bool>{false, true, false, true}));
    EXPECT_FALSE(program->selected_files().work_in_progress());
}

TEST_F(DropTest, DroppedFilesShareARetypedPassword)
{
    run_settings.set(&settings::MainSettings::retype_password_on_decrypt, false);  // the setting does not matter for a shared password
    const QString a = files.write(QStringLiteral("a.txt"), "first");
    const QString b = files.write(QStringLiteral("b.txt"), "second");
    prompter.push_answer(Answer::Yes);
    prompter.push_reply(QStringLiteral("shared"));
    program->commands().WMDropFiles({a, b});
    // A dropped container is wiped on a worker.
    ASSERT_TRUE(workers_ended(30000));
    // Asserted because the next line takes entry 1: entry 0 is the question about a shared
    // password, entry 1 the password dialog.
    ASSERT_EQ(dialogs(), QStringList{QStringLiteral("password File count: 2")});
    const auto &asked = prompter.asked()[1];
    EXPECT_EQ(asked.args.value(QStringLiteral("mode")).toInt(), 1);
    // The retyping is asked for although the setting was switched off above.
    EXPECT_TRUE(asked.args.value(QStringLiteral("retype")).toBool());
    for (const auto &[path, plain] : {std::pair{a, QByteArray("first")}, std::pair{b, QByteArray("second")}}) {
        // Reads the new containers back with the password given once, which proves that both files
        // were encrypted with it and not just the first.
        const QByteArray bytes =
            decrypt_file_to_memory(path + QStringLiteral(".mvn"), test_support::password(QStringLiteral("shared")), {}).plain;
        EXPECT_EQ(bytes, plain);
    }
}

TEST_F(DropTest, DropIsAcceptedFirstAndWorkedOnAfter)
{
    const QString a = files.write(QStringLiteral("a.txt"), "first");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a)});
    w->show();
    // The events are built by hand and sent directly, so no real drag is needed. The window has to
    // accept the entering drag because its data holds a file URL.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // sendEvent() has returned, so a question asked from inside the handler would already be
    // recorded. The work starts later from the event loop, in time for the reply queued next.
    EXPECT_TRUE(prompter.asked().empty());  // nothing asked inside the drop
    prompter.push_reply(QStringLiteral("pw"));
    // The loop below ends when the container appears or the time is up, so a drop that is never
    // worked on fails the test instead of hanging it.
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(a + QStringLiteral(".mvn")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("password ") + a});
    EXPECT_TRUE(QFile::exists(a + QStringLiteral(".mvn")));

    // Data without URLs must be refused as soon as the drag enters.
    QMimeData nothing;
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &nothing, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(DropTest, ButtonDropsAskFirst)
{
    const QString c = container(QStringLiteral("a.txt.mvn"), "a");
    program->commands().tbn_decrDragDrop();  // nothing selected: nothing asked
    EXPECT_TRUE(prompter.asked().empty());

    select({c});
    // No ends the command before the password dialog, so the question is the one thing asked.
    prompter.push_answer(Answer::No);
    program->commands().tbn_decrDragDrop();
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("Do you want to decrypt: [1] files ?")});
    EXPECT_TRUE(dialogs().isEmpty());

    // Each button is called through a member function pointer. The dialog text shows which command
    // was reached after Yes, since the three questions for the password are worded by their
    // commands.
    const struct {
        void (app::MainCommands::*drop)();
        const char *dialog;
    } rows[] = {
        {&app::MainCommands::tbn_decrDragDrop, "password Files Selected: [1]"},
        {&app::MainCommands::tbn_decr_to_memDragDrop, "password File count: 1"},
        {&app::MainCommands::tbn_encrypt_selectedDragDrop, "password Files Selected: [1]"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.dialog);
        prompter.clear();
        // The list is emptied before the file is selected again, so the count in the dialog stays
        // at 1 whatever the previous row left.
        program->selected_files().clear();
        select({c});
        prompter.push_answer(Answer::Yes);
        (program->commands().*row.drop)();  // the password is cancelled
        EXPECT_EQ(dialogs(), QStringList{QString::fromUtf8(row.dialog)});
    }
}

}  // namespace
