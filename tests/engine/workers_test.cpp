// The encryption and decryption workers: what they write and the exact
// sequence of their reports to the windows that hear them.

#include "engine/thread_decrypt.h"
#include "engine/thread_encrypt.h"
#include "engine/wipe_core.h"

#include "cipher/CXcipher_table.h"
#include "cipher/CXcrypt.h"
#include "cipher/CXsha1.h"
#include "engine_test_support.h"
#include "platform/plain/output_file.h"
#include "platform/window_messages.h"
#include "support/passwords.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using engine_test::EngineEnvironment;
using test_support::ScratchDir;
using namespace platform;

// One report in a form that can be compared. A signal that carries text is stored as WM_COPYDATA
// with that text, a signal without text as the number of its message.
struct Event {
    QString window;     // "memo", "main", "wait", "threads": whom the report is for
    unsigned msg = 0;   // the window message it replaces; WM_COPYDATA for text lines
    QString text;
    // Tells whether the report was heard on the GUI thread. It is left out of operator==, so
    // expected events made by text() and message() need not set it; expect_well_formed() checks it
    // separately.
    bool gui = false;

    bool operator==(const Event &o) const
    {
        return window == o.window && msg == o.msg && text == o.text;
    }
};

// GoogleTest prints values with this operator, so a failed comparison shows window, message number
// and text.
std::ostream &operator<<(std::ostream &os, const Event &e)
{
    return os << e.window.toStdString() << ':' << e.msg << ':' << e.text.toStdString();
}

Event text(const char *window, const QString &t) { return {QString::fromLatin1(window), WM_COPYDATA, t}; }
Event message(const char *window, unsigned msg) { return {QString::fromLatin1(window), msg, {}}; }

// Hears a worker's signals as the windows do, in the order they arrive on
// the GUI thread, with the worker's status memo; waits for the done signal.
class Listeners {
public:
    // Connects the worker's signals as its creator does: each to a receiver
    // on the GUI thread (queued from the worker thread, direct from the end
    // handler). With waits, each status line has been heard before the
    // worker takes its next step (a point where a hook can look at the
    // files).
    void watch(engine::FileWorker *worker, bool waits)
    {
        // The receiver is the context of each connection. It lives on the thread that created the
        // Listeners, so queued calls run there, and the connections end when it is destroyed.
        QObject *r = &receiver_;
        // With waits the worker is blocked until this slot returns, so a hook can look at or
        // change files at a known step. A blocking connection deadlocks when the signal is emitted
        // on the receiver's own thread, so status_line must then come from the worker thread only.
        QObject::connect(worker, &engine::FileWorker::status_line, r,
                         [this](const QString &line) {
                             // Recorded before the hook runs, so the hook already finds its line
                             // in memo and events.
                             memo << line;
                             add("memo", WM_COPYDATA, line);
                             if (on_status)
                                 on_status(line);
                         },
                         waits ? Qt::BlockingQueuedConnection : Qt::AutoConnection);
        QObject::connect(worker, &engine::FileWorker::wait_text, r,
                         [this](const QString &t) { add("wait", WM_COPYDATA, t); });
        QObject::connect(worker, &engine::FileWorker::close_wait, r, [this] { add("wait", WM_CLOSE_WAIT); });
        QObject::connect(worker, &engine::FileWorker::threads_text, r,
                         [this](const QString &t) { add("threads", WM_COPYDATA, t); });
        QObject::connect(worker, &engine::FileWorker::result_text, r,
                         [this](const QString &t) { add("main", WM_COPYDATA, t); });
        // The end and failure signals belong to the two derived classes. The cast gives null for
        // the wrong one, so just one of these blocks connects.
        if (auto *e = qobject_cast<TEncrypt_thr *>(worker)) {
            // Only the done signal ends wait_done(). The failure signals are merely recorded,
            // because a failed run is expected to send its done signal as well.
            QObject::connect(e, &TEncrypt_thr::encryption_done, r, [this] { done(WM_ENCRYPTION_DONE); });
            QObject::connect(e, &TEncrypt_thr::encryption_failed, r, [this] { add("main", WM_ENCRYPTION_FAILED); });
            QObject::connect(e, &TEncrypt_thr::encrypt_thread_failed, r,
                             [this] { add("main", WM_ENCRYPT_THREAD_FAILED); });
        }
        if (auto *d = qobject_cast<TDecrypt_thr *>(worker)) {
            QObject::connect(d, &TDecrypt_thr::decryption_done, r, [this] { done(WM_DECRYPTION_DONE); });
            QObject::connect(d, &TDecrypt_thr::decryption_failed, r, [this] { add("main", WM_DECRYPTION_FAILED); });
            QObject::connect(d, &TDecrypt_thr::decrypt_thread_failed, r,
                             [this] { add("main", WM_DECRYPT_THREAD_FAILED); });
        }
    }

    // Spins the event loop until the done signal is heard; gives up (and
    // fails) after a minute.
    void wait_done()
    {
        // The done signal may have been heard before this call, when there was no loop to quit.
        // Entering the loop then would last the full minute and fail.
        if (!done_) {
            QEventLoop loop;
            loop_ = &loop;
            // The loop is also the timer's context, so a timer still pending when the loop has
            // ended goes with it and never touches a destroyed loop.
            QTimer::singleShot(60000, &loop, [&] {
                ADD_FAILURE() << "the worker did not end";
                loop.quit();
            });
            loop.exec();
            // The loop is a local variable; a later done() must not reach it through this pointer.
            loop_ = nullptr;
        }
        // Carries out the pending deleteLater() calls now, since no event loop may run again
        // before the test ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::vector<Event> events_of(const QString &window) const
    {
        std::vector<Event> out;
        for (const Event &e : events)
            if (e.window == window)
                out.push_back(e);
        return out;
    }
    // The status lines as the wait window heard them.
    QStringList wait_status() const
    {
        // A status arrives as "2[", the text and one closing character. Both ends are cut off so
        // that the list can be compared with statuses().
        QStringList out;
        for (const Event &e : events)
            if (e.window == QLatin1String("wait") && e.text.startsWith(QLatin1String("2[")))
                out << e.text.mid(2).chopped(1);
        return out;
    }
    // The statuses from the memo, without their "#".
    QStringList statuses() const
    {
        QStringList out;
        for (const QString &l : memo)
            out << l.chopped(1);
        return out;
    }
    std::vector<Event> tail(std::size_t n) const
    {
        // The qMin keeps the range inside the vector when fewer than n events came. The result is
        // then shorter than expected and the caller's comparison fails.
        return std::vector<Event>(events.end() - qMin(n, events.size()), events.end());
    }

    std::vector<Event> events;
    QStringList memo;
    // May be empty. It gets the raw line with its closing "#", so a hook that compares whole lines
    // must include it, while one that uses startsWith() need not.
    std::function<void(const QString &)> on_status;

private:
    void add(const char *window, unsigned msg, const QString &t = {})
    {
        // The thread is asked inside the slot, so it tells where the report was delivered and not
        // where it was emitted.
        events.push_back({QString::fromLatin1(window), msg, t, is_gui_thread()});
    }
    void done(unsigned msg)
    {
        add("main", msg);
        done_ = true;
        // quit() takes effect only when control is back in the loop. Reports sent directly after
        // the done signal in the same handler are therefore still recorded, and the tail(4) checks
        // count on them.
        if (loop_)
            loop_->quit();
    }

    QObject receiver_;
    bool done_ = false;
    // Points to the loop on the stack of wait_done() and is null outside that call.
    QEventLoop *loop_ = nullptr;
};

// The settings of one encryption; a test names only those it cares about. Designated initializers
// must follow the order of declaration, so moving a field breaks the calls that use it.
struct Encrypt {
    QString input{};
    QString output_name{};
    QString password = QStringLiteral("pw");
    int cipher = 1;
    bool record = false;
    int passes = 1;
    bool report = true;
    bool delete_source = false;
    bool waits = true;  // the hooks look at the files at a status line
    // Not owned. The object has to live until run() has returned, which is after the worker's end.
    engine::WipeFileOps *wipe_ops = nullptr;  // none: the real ones
    platform::OutputFileOps *output_ops = nullptr;
    platform::ThreadFailures *thread_failures = nullptr;  // none: every worker gets a thread
};

// Creates, starts and waits for a worker as its creator does.
bool start_and_wait(Listeners &l, engine::FileWorker *worker, bool waits, WorkerThread::Priority priority)
{
    // Connected before announce(), because a thread that cannot be created is already reported
    // from there.
    l.watch(worker, waits);
    // After a refusal no thread runs that could end and free the worker, so it is deleted here.
    // The caller must not wait either, since no done signal will come.
    if (!worker->announce()) {
        delete worker;
        return false;
    }
    worker->set_priority(priority);
    // From here on the worker frees itself after its end, so the pointer must not be used once
    // resume() has been called.
    worker->set_free_on_terminate(true);
    worker->resume();
    l.wait_done();
    return true;
}

bool run(Listeners &l, const Encrypt &e)
{
    auto *worker = new TEncrypt_thr(e.input, e.input, e.output_name, test_support::password(e.password), e.cipher,
                                    e.record, e.passes, 0, e.report, e.delete_source);
    // The hooks are set before the worker starts, so none of them changes under a running thread.
    worker->set_wipe_ops(e.wipe_ops);
    worker->set_output_ops(e.output_ops);
    if (e.thread_failures)
        e.thread_failures->apply(*worker);
    return start_and_wait(l, worker, e.waits, WorkerThread::Priority::Normal);
}

struct Decrypt {
    QString input{};
    QString output_name{};
    // The crafted containers name no password of their own and open with this one, so the two
    // defaults have to stay the same.
    QString password = QStringLiteral("pw");
    bool wipe_source = false;
    bool report = true;
    int passes = 1;
    bool waits = true;
    engine::WipeFileOps *wipe_ops = nullptr;  // none: the real ones
    platform::OutputFileOps *output_ops = nullptr;
    platform::ThreadFailures *thread_failures = nullptr;  // none: every worker gets a thread
};

bool run(Listeners &l, const Decrypt &d)
{
    auto *worker = new TDecrypt_thr(d.input, d.input, d.output_name, test_support::password(d.password),
                                    d.wipe_source, d.report, d.passes);
    worker->set_wipe_ops(d.wipe_ops);
    worker->set_output_ops(d.output_ops);
    if (d.thread_failures)
        d.thread_failures->apply(*worker);
    return start_and_wait(l, worker, d.waits, WorkerThread::Priority::Lower);
}

// Returns the first text sent to the main window. If there was none, the result is empty and the
// caller's comparison fails.
QString result_line(const Listeners &l)
{
    for (const Event &e : l.events_of(QStringLiteral("main")))
        if (e.msg == WM_COPYDATA)
            return e.text;
    return {};
}

// Every report was heard on the GUI thread, and the wait window heard each
// status with its title line.
void expect_well_formed(const Listeners &l, const QString &operation)
{
    for (const Event &e : l.events)
        EXPECT_TRUE(e.gui) << e;
    // The two lists come from different signals, status_line and wait_text. If they are equal, no
    // status was lost or reordered on either way.
    EXPECT_EQ(l.wait_status(), l.statuses());
    const auto wait = l.events_of(QStringLiteral("wait"));
    for (std::size_t i = 0; i < wait.size(); ++i) {
        if (wait[i].text.startsWith(QLatin1String("2["))) {
            // A status may not be the last thing the wait window hears: the title, "1" and the
            // operation, has to follow directly. The ASSERT also guards the index below; it leaves
            // this helper only, not the calling test.
            ASSERT_LT(i + 1, wait.size());
            EXPECT_EQ(wait[i + 1].text, QStringLiteral("1") + operation) << i;
        }
    }
}

// Size lines follow the title lines once the size is known.
QStringList size_lines(const Listeners &l)
{
    QStringList out;
    for (const Event &e : l.events_of(QStringLiteral("wait")))
        if (e.text.startsWith(QLatin1Char('3')))
            out << e.text;
    // The size may be repeated along with the titles. Only distinct lines are kept, so a run with
    // one size gives one entry however often it was sent.
    out.removeDuplicates();
    return out;
}

// Gives the path in the encoding of the file system, as the POSIX calls need it.
std::string native(const QString &p) { return QFile::encodeName(p).toStdString(); }

mode_t mode_of(const QString &path)
{
    struct stat st {};
    // lstat() looks at a link itself and does not follow it. The mask keeps the permission, set-id
    // and sticky bits and drops the file type. A path that cannot be read gives 0, so a missing
    // file fails the comparison.
    return ::lstat(native(path).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// ---- encryption ----------------------------------------------------------

class EncryptWorker : public ::testing::Test {
protected:
    EngineEnvironment env;
    ScratchDir dir;
};

TEST_F(EncryptWorker, FullSequenceOfASuccessfulEncryption)
{
    const QByteArray content = engine_test::pattern_bytes(1234);
    const QString src = dir.write("Report.TXT", content);
    ASSERT_EQ(::chmod(native(src).c_str(), 0600), 0);
    Listeners l;
    ASSERT_TRUE(run(l, Encrypt{.input = src, .cipher = 6, .record = true, .delete_source = true}));

    const QString out = src + ".mvn";
    const QStringList statuses = l.statuses();
    // Compared as a whole, so an added, missing or moved line fails the test. An encryption ends
    // its memo with "Ended." and then "="; for a decryption these two come the other way round.
    EXPECT_EQ(statuses,
              (QStringList{"Thread <Report.TXT> Started.", "Encryption started for file: " + src,
                           "Creating integrity record.", "Reading file: " + src,
                           "Writing Signature to file.", "Encypting the file now.",
                           "Saved to file: " + out, "Wiping file.", "Wipe pass: 1 of 1",
                           "Finished wipe of file.", "Finished Encryption of file.", "Cleaning up.",
                           "Thread <Report.TXT> Ended.", "="}));
    EXPECT_EQ(mode_of(out), mode_t(0600)) << "the container takes the source's permissions";
    for (const QString &line : l.memo)
        EXPECT_TRUE(line.endsWith(QLatin1Char('#')));
    expect_well_formed(l, "Encrypting. File: Report.TXT");
    EXPECT_EQ(size_lines(l), QStringList{"3 Size: 1,234"});

    EXPECT_EQ(l.events.front(), text("threads", "1[E]" + src));
    // The end is a fixed order of four reports: the done message, the closing of the wait window,
    // the result line and the threads entry, whose "2" answers the "1" of the start.
    EXPECT_EQ(l.tail(4), (std::vector<Event>{message("main", WM_ENCRYPTION_DONE),
                                             message("wait", WM_CLOSE_WAIT),
                                             text("main", "O<Report.TXT> Encrypted to: <Report.TXT.mvn>"),
                                             text("threads", "2[E]" + src)}));
    EXPECT_FALSE(QFileInfo::exists(src)) << "source wiped";
    // The 90 are 86 bytes of header and 4 for the length of the name. The 10 letters of Report.TXT
    // and the content follow, 1334 bytes in all.
    EXPECT_EQ(QFileInfo(out).size(), 90 + 10 + 1234);
    EXPECT_TRUE(env.temp_entries().isEmpty());
    EXPECT_EQ(engine_test::entries(dir.path()), QStringList{"Report.TXT.mvn"});
}

// The creator's connections are not waited for: the worker runs ahead of
// the window thread, and still every status line is heard before the done
// signal, and the end after every line.
TEST(WorkerReports, StatusLinesComeBeforeTheEndWithoutWaits)
{
    EngineEnvironment env;
    ScratchDir dir;
    // The order depends on how the two threads happen to run, so one good round would prove
    // little.
    for (int round = 0; round < 20; ++round) {
        const QString src = dir.write(QStringLiteral("r%1.txt").arg(round), engine_test::pattern_bytes(70000));
        Listeners e, d;
        ASSERT_TRUE(run(e, Encrypt{.input = src, .record = true, .delete_source = true, .waits = false}));
        ASSERT_TRUE(run(d, Decrypt{.input = src + ".mvn", .wipe_source = true, .waits = false}));
        for (const Listeners *l : {&e, &d}) {
            const auto tail = l->tail(4);
            ASSERT_EQ(tail.size(), 4u);
            EXPECT_TRUE(tail[0].msg == WM_ENCRYPTION_DONE || tail[0].msg == WM_DECRYPTION_DONE) << tail[0];
            EXPECT_EQ(tail[1], message("wait", WM_CLOSE_WAIT));
            // The first letter of a result line gives the outcome: O for success, W for a warning,
            // E for an error.
            EXPECT_TRUE(tail[2].text.startsWith(QLatin1String("O<"))) << tail[2];
            EXPECT_TRUE(tail[3].text.startsWith(QLatin1String("2["))) << tail[3];
            EXPECT_EQ(l->events_of("memo").size(), std::size_t(l->memo.size()));
            EXPECT_TRUE(l->statuses().contains(QStringLiteral("Thread <%1> Ended.").arg(
                l == &e ? QStringLiteral("r%1.txt").arg(round) : QStringLiteral("r%1.txt.mvn").arg(round))));
            EXPECT_EQ(l->statuses().size(), l->wait_status().size());
        }
        // Checked for the encryption only, because a decryption ends with its "Ended." line
        // instead.
        EXPECT_EQ(e.statuses().last(), "=");
        // The decryption could use the old name again only because the encryption had wiped the
        // source.
        EXPECT_EQ(ScratchDir::read(src), engine_test::pattern_bytes(70000));
    }
}

TEST_F(EncryptWorker, WithoutReportNothingGoesToTheThreadsWindow)
{
    const QString src = dir.write("a.txt", "abc");
    Listeners l;
    ASSERT_TRUE(run(l, Encrypt{.input = src, .cipher = 2, .report = false}));
    EXPECT_TRUE(l.events_of("threads").empty());
    // Only the threads window is silenced; the main window still gets its result line.
    EXPECT_EQ(result_line(l), "O<a.txt> Encrypted to: <a.txt.mvn>");
    EXPECT_TRUE(QFileInfo::exists(src)) << "kept without the delete option";
}

TEST_F(EncryptWorker, WriterLayoutForEveryCipherWithPasswordAbc)
{
    const QByteArray content = engine_test::pattern_bytes(777, 3);
    // The SHA-1 of "abc" in upper-case hex, a well-known test vector. It stands in the container's
    // header in readable form.
    const std::string sig_abc = "A9993E364706816ABA3E25717850C26C9CD0D89D";
    const std::string record = container::sha1_hex(std::string_view(content.constData(), 777));
    // The loop follows the cipher table, so a cipher added there is tested without a change here.
    for (const cipher::CipherRow &row : cipher::cipher_table()) {
        const int cipher = row.code;
        for (bool with_record : {true, false}) {
            const QString src = dir.write(QStringLiteral("In%1%2.Dat").arg(cipher).arg(with_record), content);
            Listeners l;
            ASSERT_TRUE(run(l, Encrypt{.input = src, .password = "abc", .cipher = cipher, .record = with_record}));
            const QByteArray bytes = ScratchDir::read(src + ".mvn");
            const std::string expected = "5" + std::to_string(cipher) + (with_record ? "A" : "B")
                                         + "128" + sig_abc
                                         + (with_record ? record : std::string(container::record_filler));
            // The header is plain text: three single characters, "128", 40 digits of signature and
            // 40 of record or filler, so 3 + 3 + 40 + 40 = 86.
            EXPECT_EQ(bytes.left(86).toStdString(), expected);
            // A name such as In10.Dat has 8 letters as long as cipher codes have one digit. The
            // total is then 875 bytes.
            EXPECT_EQ(bytes.size(), 90 + 8 + 777);
        }
    }
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

TEST_F(EncryptWorker, EmptyFileGivesNinetyPlusTheName)
{
    const QString src = dir.write("empty.bin", QByteArray());
    Listeners l;
    ASSERT_TRUE(run(l, Encrypt{.input = src}));
    // These 99 bytes are the header of 86, the name length of 4 and the 9 letters of empty.bin.
    EXPECT_EQ(QFileInfo(src + ".mvn").size(), 90 + 9);
    EXPECT_TRUE(size_lines(l).isEmpty()) << "no size line for an empty file";
}

TEST_F(EncryptWorker, PayloadIsOneStreamOverNamePrefixAndFile)
{
    // One DecryptStream over the whole payload gives back the name length,
    // the name as it is spelled and the file: for a file in one buffer and
    // for one that crosses several, with a short last block.
    for (qint64 size : {qint64(9000), qint64(2 * 1024 * 1024 + 4093)})
    for (const cipher::CipherRow &row : cipher::cipher_table()) {
        const int cipher = row.code;
        const QByteArray content = engine_test::pattern_bytes(size, unsigned(cipher));
        const QString src = dir.write(QStringLiteral("Nine%1.BIN").arg(cipher), content);
        Listeners l;
        ASSERT_TRUE(run(l, Encrypt{.input = src, .password = "secret", .cipher = cipher}));
        const QByteArray bytes = ScratchDir::read(src + ".mvn");
        TCX_memorystream in;
        // Leaves out the plain header of 86 bytes; everything after it is encrypted payload.
        in.Write(bytes.constData() + 86, std::size_t(bytes.size() - 86));
        // Writing has moved the position to the end of the stream, so it is set back before the
        // decryption reads from it.
        in.SetPosition(0);
        TCX_memorystream out;
        auto c = create_cipher(cipher);
        c->InitFromPassword("secret", TCX_sha1::ClassRef());
        // The whole payload goes through one call. If the worker had started the cipher anew
        // between name and file, or between two buffers, the bytes after that point would come out
        // wrong.
        EXPECT_EQ(c->DecryptStream(in, out, in.Size()), in.Size());
        const QByteArray plain(reinterpret_cast<const char *>(out.Memory()), qsizetype(out.Size()));
        // The first four bytes are 9 in little-endian order, the length of a name such as
        // Nine1.BIN. The explicit size of 4 is needed because the literal contains zeros.
        EXPECT_TRUE(plain == QByteArray("\x09\0\0\0", 4) + QStringLiteral("Nine%1.BIN").arg(cipher).toLatin1() + content)
            << "cipher " << cipher << " size " << size;
        // The next size uses the same names again; a container left here would push the new one to
        // a numbered name.
        QFile::remove(src + ".mvn");
    }
}

TEST_F(EncryptWorker, RandomOutputNameLiesBesideTheSourceWithoutExtension)
{
    const QString src = dir.write("photo.jpg", "jpeg");
    Listeners l;
    ASSERT_TRUE(run(l, Encrypt{.input = src, .output_name = "BCDEFGHIJ"}));
    EXPECT_EQ(result_line(l), "O<photo.jpg> Encrypted to: <BCDEFGHIJ>");
    EXPECT_TRUE(QFileInfo::exists(dir.file("BCDEFGHIJ")));
}

TEST_F(EncryptWorker, ExistingContainerIsKept)
{
    // A file, and then a folder, of the container's name: the new container
    // takes the next free name and the result line names it.
    const QString src = dir.write("a.txt", engine_test::pattern_bytes(5000));
    dir.write("a.txt.mvn", "previous container");
    // Together with the file above, this takes the first two candidates. The number goes before
    // the last extension, so the next free name is "a.txt (2).mvn".
    QDir().mkpath(dir.file("a.txt (1).mvn"));
    Listeners l;
    ASSERT_TRUE(run(l, Encrypt{.input = src}));
    EXPECT_EQ(result_line(l), "O<a.txt> Encrypted to: <a.txt (2).mvn>");
    EXPECT_TRUE(l.statuses().contains("Saved to file: " + dir.file("a.txt (2).mvn")));
    EXPECT_EQ(ScratchDir::read(dir.file("a.txt.mvn")), QByteArray("previous container"));
    EXPECT_EQ(QFileInfo(dir.file("a.txt (2).mvn")).size(), 90 + 5 + 5000);
    // Cleared away so that the folder listing at the end of the test can be compared exactly.
    ASSERT_TRUE(QDir(dir.file("a.txt (1).mvn")).removeRecursively());
    QFile::remove(dir.file("a.txt (2).mvn"));

    // A file-size limit stops the writing part way: the old container stays,
    // nothing half-written is left, the source is not wiped.
    dir.write("b.txt", engine_test::pattern_bytes(300000));
    dir.write("b.txt.mvn", "previous container");
    Listeners l2;
    bool ran = false;
    {
        // The limit is below the 300000 bytes of the file, so the writing fails after it has begun
        // and not at its start.
        engine_test::FileSizeLimit limit(100000);
        ran = run(l2, Encrypt{.input = dir.file("b.txt"), .delete_source = true});
    }
    ASSERT_TRUE(ran);
    // The row names the cause.
    EXPECT_EQ(result_line(l2), "Eb.txt Error. Could not write the container: " + QString::fromLocal8Bit(std::strerror(EFBIG)) + ". Code (-100)");
    EXPECT_EQ(ScratchDir::read(dir.file("b.txt.mvn")), QByteArray("previous container"));
    EXPECT_EQ(QFileInfo(dir.file("b.txt")).size(), 300000);
    EXPECT_EQ(engine_test::entries(dir.path()), (QStringList{"a.txt", "a.txt.mvn", "b.txt", "b.txt.mvn"}));
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

// The modes of the outputs being written in folder (the worker stands still
// while a status line is shown): unnamed files; a named one counts as a
// failure.
QList<mode_t> part_modes(const QString &folder)
{
    // The mark "~@~" begins the names of parts that are written with a name. Finding one here
    // means that the output was not written as an unnamed file.
    for (const QString &name : engine_test::entries(folder))
        EXPECT_FALSE(name.startsWith(QLatin1String("~@~"))) << "a named output while written";
    return test_support::unnamed_file_modes(folder);
}

TEST_F(EncryptWorker, OutputIsPrivateWhileWrittenAndNothingGoesToTheTemporaryFolder)
{
    const QString src = dir.write("a.txt", engine_test::pattern_bytes(3 * 1024 * 1024));
    // Differs from the 0600 expected during the writing, so the final check shows that the
    // source's permissions were put on the finished container.
    ASSERT_EQ(::chmod(native(src).c_str(), 0644), 0);
    Listeners l;
    QList<mode_t> modes;
    // The worker is held at this line by the blocking connection, so the unfinished output is
    // there and cannot change during the look.
    l.on_status = [&](const QString &line) {
        if (line == QLatin1String("Encypting the file now.#"))
            modes = part_modes(dir.path());
    };
    ASSERT_TRUE(run(l, Encrypt{.input = src, .record = true}));
    // The list has to hold exactly one entry, so a missing output or a second one also fails.
    EXPECT_EQ(modes, QList<mode_t>{0600});
    EXPECT_EQ(mode_of(src + ".mvn"), mode_t(0644));
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

struct EncryptFailure {
    const char *name;
    int cipher;
    bool record;
    const char *source;     // "file", "missing" or "link"
    const char *line;       // "%1" the name
    const char *status;     // the status line that says why ("%1" the path)
    // False in all rows of the table: these failures reach the main window through the result
    // line, without the separate message.
    bool failed_posted;
};

class EncryptFailures : public ::testing::TestWithParam<EncryptFailure> {};

TEST_P(EncryptFailures, ResultLineFilesAndMessages)
{
    const EncryptFailure &c = GetParam();
    EngineEnvironment env;
    ScratchDir dir;
    QString src = dir.file("src.txt");
    const QString kind = QString::fromLatin1(c.source);
    if (kind == "file")
        dir.write("src.txt", "keep me");
    if (kind == "link") {
        dir.write("target.txt", "keep me");
        QFile::link(dir.file("target.txt"), src);
    }
    // Taken after the setup, so one comparison serves for the empty folder, the single file, and
    // the link with its target.
    const QStringList before = engine_test::entries(dir.path());
    Listeners l;
    // Deletion is asked for on purpose. A run that failed and still wiped its source would show in
    // the checks below.
    ASSERT_TRUE(run(l, Encrypt{.input = src, .cipher = c.cipher, .record = c.record, .delete_source = true}));

    EXPECT_EQ(result_line(l), QString::fromLatin1(c.line).arg("src.txt"));
    EXPECT_TRUE(l.statuses().contains(QString::fromLatin1(c.status).replace("%1", src)));
    const bool failed = std::any_of(l.events.begin(), l.events.end(),
                                    [](const Event &e) { return e.msg == WM_ENCRYPTION_FAILED; });
    EXPECT_EQ(failed, c.failed_posted);
    EXPECT_EQ(engine_test::entries(dir.path()), before) << "nothing written, nothing wiped";
    if (kind != "missing") {
        // For the link this reads through to the target, so it shows that the target was left
        // alone too.
        EXPECT_EQ(ScratchDir::read(src), QByteArray("keep me"));
    }
    EXPECT_TRUE(env.temp_entries().isEmpty());
    expect_well_formed(l, "Encrypting. File: src.txt");
}

// A missing source gives different codes. With an integrity record, making the record is the first
// step to fail, with -10; without one, it is opening the file, with -1. The cipher codes 0, 7 and
// 12 are all refused, with or without a record.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, EncryptFailures,
    ::testing::Values(
        EncryptFailure{"cipher_0", 0, false, "file", "E%1 Error. Cipher code not recognized. (-15)",
                       "Cipher code not recognized.", false},
        EncryptFailure{"cipher_7", 7, true, "file", "E%1 Error. Cipher code not recognized. (-15)",
                       "Cipher code not recognized.", false},
        EncryptFailure{"cipher_12", 12, false, "file", "E%1 Error. Cipher code not recognized. (-15)",
                       "Cipher code not recognized.", false},
        EncryptFailure{"no_record_of_missing_file", 1, true, "missing",
                       "E%1 Error. Could create integrity record. Code (-10)", "Creating integrity record.",
                       false},
        EncryptFailure{"missing_source", 1, false, "missing", "E%1 Error. Could not open file. Code (-1)",
                       "Error. Could not open file: %1", false},
        EncryptFailure{"link_is_not_a_regular_file", 3, false, "link",
                       "E%1 Error. Could not open file. Code (-1)", "Error. Could not open file: %1", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EncryptResultLines, EveryCode)
{
    // In O lines the file name stands in angle brackets, in W and E lines it follows the letter
    // directly. The code -7 has no text of its own and gives the general line without a name.
    struct Case {
        int code;
        const char *line;
    } cases[] = {{0, "O<a.txt> Encrypted to: <a.txt.mvn>"},
                 {1, "Wa.txt Warning. Could finalize. Code (1)"},
                 {-1, "Ea.txt Error. Could not open file. Code (-1)"},
                 {-2, "Ea.txt Error. Could not create temp file. Code (-2)"},
                 {-10, "Ea.txt Error. Could create integrity record. Code (-10)"},
                 {-15, "Ea.txt Error. Cipher code not recognized. (-15)"},
                 {-100, "Ea.txt Error. General error during Encryption. Code (-100)"},
                 {-7, "EError. Code:-7"}};
    for (const Case &c : cases)
        EXPECT_EQ(TEncrypt_thr::result_line(c.code, "a.txt", "/x/a.txt.mvn"), QString::fromLatin1(c.line));
}

// Fails to clear the attributes of one path, so that its wipe fails.
class RefuseWipeOf : public engine::WipeFileOps {
public:
    explicit RefuseWipeOf(const QString &path) : path_(path) {}
    bool clear_attributes(const QString &path) override
    {
        // The paths are compared as text, so the one given to the constructor must be spelled
        // exactly as the worker passes it. All other files are wiped as usual.
        return path != path_ && WipeFileOps::clear_attributes(path);
    }

private:
    QString path_;
};

TEST_F(EncryptWorker, SourceThatCannotBeWipedGivesAWarningAndACompleteContainer)
{
    const QString src = dir.write("a.txt", "abcdef");
    RefuseWipeOf refuse(src);
    Listeners l;
    ASSERT_TRUE(run(l, Encrypt{.input = src, .cipher = 5, .delete_source = true, .wipe_ops = &refuse}));
    // The container is complete, so the failed wipe makes the result a warning with code 1 and not
    // an error.
    EXPECT_EQ(result_line(l), "Wa.txt Warning. Could finalize. Code (1)");
    EXPECT_TRUE(l.statuses().contains("Could not clear attributes of file: " + src));
    EXPECT_TRUE(l.statuses().contains("Could NOT wipe file:" + src));
    // That is 101 bytes: 90, the 5 letters of a.txt and the 6 of its content.
    EXPECT_EQ(QFileInfo(src + ".mvn").size(), 90 + 5 + 6);
    EXPECT_TRUE(QFileInfo::exists(src));
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

TEST_F(EncryptWorker, ThreadThatCannotBeCreatedIsReported)
{
    const QString src = dir.write("a.txt", "abc");
    Listeners l;
    ThreadFailures failures;
    failures.fail_next(1);
    EXPECT_FALSE(run(l, Encrypt{.input = src, .thread_failures = &failures}));
    // The failure is the only report: no status line and no done signal.
    EXPECT_EQ(l.events, (std::vector<Event>{message("main", WM_ENCRYPT_THREAD_FAILED)}));
    EXPECT_EQ(engine_test::entries(dir.path()), QStringList{"a.txt"});
}

TEST_F(EncryptWorker, NoPlaintextCopyGoesThroughTheTemporaryFolder)
{
    // Both workers work without a temporary folder at all.
    const QString src = dir.write("a.txt", "abc");
    Listeners l;
    ASSERT_TRUE(run(l, Encrypt{.input = src, .delete_source = true}));
    EXPECT_EQ(result_line(l), "O<a.txt> Encrypted to: <a.txt.mvn>");
    Listeners d;
    // The container's stored name a.txt is free again, because the encryption wiped its source.
    ASSERT_TRUE(run(d, Decrypt{.input = src + ".mvn", .wipe_source = true}));
    EXPECT_EQ(result_line(d), "O<a.txt.mvn> Decrypted to: <a.txt>");
    EXPECT_EQ(ScratchDir::read(src), QByteArray("abc"));
    EXPECT_EQ(engine_test::entries(dir.path()), QStringList{"a.txt"});
}

// ---- decryption ----------------------------------------------------------

class DecryptWorker : public ::testing::Test {
protected:
    EngineEnvironment env;
    ScratchDir dir;
};

TEST_F(DecryptWorker, FullSequenceOfASuccessfulDecryption)
{
    engine_test::Crafted c;
    c.cipher = 4;
    c.stored_name = "notes.txt";
    c.content = engine_test::pattern_bytes(4321);
    c.record = true;
    const QString box = engine_test::write_container(dir.file("Box.mvn"), c);
    ASSERT_EQ(::chmod(native(box).c_str(), 0600), 0);
    Listeners l;
    QList<mode_t> modes;
    l.on_status = [&](const QString &line) {
        // The output is already being written at this line but has no name yet, so only
        // part_modes() can find it.
        if (line.startsWith(QLatin1String("Writing to file: ")))
            modes = part_modes(dir.path());
    };
    ASSERT_TRUE(run(l, Decrypt{.input = box, .wipe_source = true}));

    const QString out = dir.file("notes.txt");
    const QStringList statuses = l.statuses();
    // The integrity check stands before the wipe. The container may go only after the output has
    // been found to match its record.
    EXPECT_EQ(statuses,
              (QStringList{"Thread <Box.mvn> Started.", "Reading file: " + box, "Decrypting file now.",
                           "Decr. file name :notes.txt len:9", "Writing to file: " + out,
                           "Checking Integrity Record.", "Wiping file", "Wipe pass: 1 of 1",
                           "Finished wipe of file.", "Cleaning up.", "=", "Thread <Box.mvn> Ended."}));
    EXPECT_EQ(modes, QList<mode_t>{0600}) << "private while written";
    EXPECT_EQ(mode_of(out), mode_t(0600)) << "the container's permissions";
    expect_well_formed(l, "Decrypting. File: Box.mvn");
    // This is the size of the container, not of the file in it: 86 + 4 + 9 + 4321 = 4420, shown as
    // "4,420". Inserting the comma after the first digit works only for sizes of four digits.
    EXPECT_EQ(size_lines(l), QStringList{"3 Size: " + QString::number(86 + 4 + 9 + 4321).insert(1, ',')});
    EXPECT_EQ(l.events.front(), text("threads", "1[D]" + box));
    EXPECT_EQ(l.tail(4), (std::vector<Event>{message("main", WM_DECRYPTION_DONE),
                                             message("wait", WM_CLOSE_WAIT),
                                             text("main", "O<Box.mvn> Decrypted to: <notes.txt>"),
                                             text("threads", "2[D]" + box)}));
    EXPECT_EQ(ScratchDir::read(out), c.content);
    EXPECT_EQ(engine_test::entries(dir.path()), QStringList{"notes.txt"}) << "container wiped";
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

TEST_F(DecryptWorker, RoundTripForEveryCipherAndSize)
{
    for (const cipher::CipherRow &row : cipher::cipher_table()) {
        const int cipher = row.code;
        SCOPED_TRACE(row.name);
        // Covers an empty file, a single byte, and a file of several megabytes whose size is not a
        // round number.
        for (qint64 size : {qint64(0), qint64(1), qint64(3 * 1024 * 1024 + 5)}) {
            const QByteArray content = engine_test::pattern_bytes(size, unsigned(cipher));
            const QString src = dir.write("Data.Bin", content);
            Listeners e;
            // The password contains an umlaut, given as UTF-8, so both workers have to turn a
            // character outside ASCII into the same key.
            ASSERT_TRUE(run(e, Encrypt{.input = src, .password = "p\xC3\xA4ss", .cipher = cipher, .record = true, .report = false, .delete_source = true}));
            // If the source were still there, the decryption would have to take a numbered name
            // and the checks below would fail.
            ASSERT_FALSE(QFileInfo::exists(src));
            Listeners d;
            ASSERT_TRUE(run(d, Decrypt{.input = src + ".mvn", .password = "p\xC3\xA4ss", .wipe_source = true, .report = false}));
            EXPECT_EQ(result_line(d), "O<Data.Bin.mvn> Decrypted to: <Data.Bin>") << "the name keeps its case";
            EXPECT_TRUE(ScratchDir::read(src) == content) << cipher << " " << size;
            EXPECT_EQ(engine_test::entries(dir.path()), QStringList{"Data.Bin"});
            QFile::remove(src);
        }
    }
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

struct DecryptCase {
    const char *name;
    engine_test::Crafted crafted;
    const char *password;
    bool wipe_source;
    const char *line;         // "%1" the container's name
    const char *status;       // a status line that says why, or null; "%1" container path, "%2" its folder
    bool failed_posted;
    QStringList files;        // the folder afterwards
};

// An empty record_text leaves the record to the writer of the container, and it then matches, as
// record_match shows. Forty zeros as record_text give the mismatch case. A name_length takes the
// place of the true length: 100000 for the 5 letters of a.txt makes the damaged container.
engine_test::Crafted crafted(int cipher, std::string name, bool record = false, std::string record_text = {},
                             std::optional<std::int64_t> name_length = std::nullopt)
{
    engine_test::Crafted c;
    c.cipher = cipher;
    c.stored_name = std::move(name);
    c.content = "plain text";
    c.record = record;
    c.record_text = std::move(record_text);
    c.name_length = name_length;
    return c;
}

class DecryptOutcomes : public ::testing::TestWithParam<DecryptCase> {};

TEST_P(DecryptOutcomes, ResultLineStatusesAndFiles)
{
    const DecryptCase &c = GetParam();
    EngineEnvironment env;
    ScratchDir dir;
    const QString box = engine_test::write_container(dir.file("box.mvn"), c.crafted);
    Listeners l;
    // Each row sets the password itself, so the wrong_password row differs from the others only by
    // this value and not by a special container.
    ASSERT_TRUE(run(l, Decrypt{.input = box, .password = QString::fromUtf8(c.password), .wipe_source = c.wipe_source}));

    EXPECT_EQ(result_line(l), QString::fromUtf8(c.line).arg("box.mvn"));
    if (c.status) {
        // The folder is put in with its trailing slash, so "%2evil.TXT" becomes a full path. For a
        // stored name that cannot be used, the status line ends at the folder.
        EXPECT_TRUE(l.statuses().contains(QString::fromUtf8(c.status).replace("%1", box).replace("%2", dir.path())));
    }
    const bool failed = std::any_of(l.events.begin(), l.events.end(),
                                    [](const Event &e) { return e.msg == WM_DECRYPTION_FAILED; });
    EXPECT_EQ(failed, c.failed_posted);
    EXPECT_EQ(engine_test::entries(dir.path()), c.files);
    EXPECT_TRUE(env.temp_entries().isEmpty());
    expect_well_formed(l, "Decrypting. File: box.mvn");
}

// Only the wrong password also posts the failure message. Of "x/.." only ".." remains once folder
// parts are dropped, and that names no file. Byte E9 in Windows-1252 is an accented e and must
// come out as C3 A9 in UTF-8. A container that stores its own name gets its output as "box
// (1).mvn"; the wipe then removes box.mvn, so only the output remains. On a record mismatch both
// files stay, although the wipe was asked for.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, DecryptOutcomes,
    ::testing::Values(
        DecryptCase{"wrong_password", crafted(1, "a.txt"), "other", true, "E%1 Wrong password. Code (-1)", nullptr,
                    true, {"box.mvn"}},
        DecryptCase{"cipher_digit_0", crafted(0, "a.txt"), "pw", true,
                    "E%1 Cipher code was not recognized (-10)", "Cipher code not recognized.", false,
                    {"box.mvn"}},
        DecryptCase{"folder_parts_dropped", crafted(2, "..\\..\\up/evil.TXT"), "pw", false,
                    "O<%1> Decrypted to: <evil.TXT>", "Writing to file: %2evil.TXT", false,
                    {"box.mvn", "evil.TXT"}},
        DecryptCase{"windows_1252_name", crafted(3, "\xE9t\xE9.txt"), "pw", false,
                    "O<%1> Decrypted to: <\xC3\xA9t\xC3\xA9.txt>", nullptr, false,
                    {"box.mvn", "\xC3\xA9t\xC3\xA9.txt"}},
        DecryptCase{"empty_name", crafted(1, ""), "pw", true, "E%1 Could not write output file. Code (-4)",
                    "Error writing to file: %2", false, {"box.mvn"}},
        DecryptCase{"dot_dot_name", crafted(1, "x/.."), "pw", true, "E%1 Could not write output file. Code (-4)",
                    "Error writing to file: %2", false, {"box.mvn"}},
        DecryptCase{"name_too_long_for_the_folder", crafted(1, std::string(300, 'n')), "pw", true,
                    "E%1 Could not write output file: File name too long. Code (-4)", nullptr, false, {"box.mvn"}},
        DecryptCase{"name_of_the_container_itself", crafted(6, "box.mvn"), "pw", true,
                    "O<%1> Decrypted to: <box (1).mvn>", "Writing to file: %2box (1).mvn", false,
                    {"box (1).mvn"}},
        DecryptCase{"damaged_name_length", crafted(5, "a.txt", false, {}, 100000), "pw", true,
                    "E%1 General error during decryption. Code (-100)", "General Error Decrypting file: %1",
                    false, {"box.mvn"}},
        DecryptCase{"record_mismatch_keeps_both", crafted(4, "a.txt", true, std::string(40, '0')), "pw", true,
                    "E%1 Integrity Record does not match the resulting file. Code (-15)",
                    "ERROR. Integrity Record does not match resulting file.", false, {"a.txt", "box.mvn"}},
        DecryptCase{"record_match", crafted(1, "a.txt", true), "pw", false, "O<%1> Decrypted to: <a.txt>",
                    "Checking Integrity Record.", false, {"a.txt", "box.mvn"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DecryptWorker, ShortOrDamagedHeadersAreFormatErrors)
{
    // The first case is one byte shorter than the header of 86. The other two are longer than
    // that, so their length alone does not give them away; their header fields have to be refused.
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"85_bytes", QByteArray(85, '5')},
                 {"lower_case_length", "a" + QByteArray(200, '1')},
                 {"signature_past_end", QByteArray("51A1FF") + QByteArray(200, 'S')}};
    for (const Case &c : cases) {
        const QString box = dir.write(QString::fromLatin1(c.name), c.bytes);
        Listeners l;
        ASSERT_TRUE(run(l, Decrypt{.input = box}));
        EXPECT_EQ(result_line(l), QStringLiteral("E%1 The file format is not valid. Code (-5)").arg(c.name));
        EXPECT_TRUE(std::any_of(l.events.begin(), l.events.end(),
                                [](const Event &e) { return e.msg == WM_DECRYPTION_FAILED; }));
        // The folder also holds the files of earlier rounds, so only this round's name is counted.
        EXPECT_EQ(engine_test::entries(dir.path()).count(QString::fromLatin1(c.name)), 1) << "kept";
    }
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

TEST_F(DecryptWorker, MissingContainerCannotBeRead)
{
    Listeners l;
    const QString box = dir.file("gone.mvn");
    ASSERT_TRUE(run(l, Decrypt{.input = box}));
    EXPECT_EQ(result_line(l), "Egone.mvn Could not read file. Code (-2)");
    EXPECT_TRUE(l.statuses().contains("Error. Could not read file: " + box));
    // The size is never known for a file that cannot be read, so no size line may appear.
    EXPECT_TRUE(size_lines(l).isEmpty());
}

TEST_F(DecryptWorker, PayloadThatCannotBeReadIsAnErrorNotAWrongPassword)
{
    engine_test::Crafted c;
    c.content = engine_test::pattern_bytes(200000);
    const QString box = engine_test::write_container(dir.file("box.mvn"), c);
    Listeners l;
    // The container loses its tail after the header has been read.
    l.on_status = [&](const QString &line) {
        // The 1000 bytes still contain the whole header, so only the reading of the payload can
        // notice the loss. The worker is held at this line until the file has been cut.
        if (line == QLatin1String("Decrypting file now.#"))
            QFile::resize(box, 1000);
    };
    ASSERT_TRUE(run(l, Decrypt{.input = box, .wipe_source = true}));
    EXPECT_EQ(result_line(l), "Ebox.mvn Could not read file. Code (-2)");
    const QStringList statuses = l.statuses();
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [&](const QString &s) {
        // The cause follows in parentheses; its wording is left open here.
        return s.startsWith("Error. Could not read file: " + box + " (");
    }));
    EXPECT_TRUE(std::any_of(l.events.begin(), l.events.end(),
                            [](const Event &e) { return e.msg == WM_DECRYPTION_FAILED; }));
    EXPECT_EQ(engine_test::entries(dir.path()), QStringList{"box.mvn"});
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

// An output the disk cannot take (here a file-size limit, as a full disk):
// the row names the system's reason, nothing half-written stays and the
// container is kept.
TEST_F(DecryptWorker, OutputThatCannotBeWrittenSaysWhy)
{
    engine_test::Crafted c;
    c.content = engine_test::pattern_bytes(300000);
    const QString box = engine_test::write_container(dir.file("box.mvn"), c);
    Listeners l;
    bool ran = false;
    {
        // Set only after the container has been written, because the container is longer than the
        // limit too.
        engine_test::FileSizeLimit limit(100000);
        ran = run(l, Decrypt{.input = box, .wipe_source = true});
    }
    ASSERT_TRUE(ran);
    EXPECT_EQ(result_line(l), "Ebox.mvn Could not write output file: " + QString::fromLocal8Bit(std::strerror(EFBIG)) +
                                  ". Code (-4)");
    EXPECT_EQ(engine_test::entries(dir.path()), QStringList{"box.mvn"});
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

TEST_F(DecryptWorker, ContainerThatCannotBeWipedGivesAWarning)
{
    const QString box = engine_test::write_container(dir.file("box.mvn"), crafted(1, "a.txt", true));
    RefuseWipeOf refuse(box);
    Listeners l;
    // The refusal is for the container alone, so the output is written and checked as usual before
    // the wipe fails.
    ASSERT_TRUE(run(l, Decrypt{.input = box, .wipe_source = true, .wipe_ops = &refuse}));
    EXPECT_EQ(result_line(l), "Wbox.mvn Warning. Could not wipe temp file. Code (1)");
    EXPECT_TRUE(l.statuses().contains("Error while wiping the file."));
    // The output is complete and stays; only the container could not be removed.
    EXPECT_EQ(ScratchDir::read(dir.file("a.txt")), QByteArray("plain text"));
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

TEST_F(DecryptWorker, GivenOutputNameReplacesAnExistingFileWhenComplete)
{
    const QString box = engine_test::write_container(dir.file("box.mvn"), crafted(2, "ignored.txt"));
    const QString out = dir.write("chosen.dat", "old");
    Listeners l;
    // A name chosen by the caller replaces a file that has it. A name stored in the container
    // would take the next free number instead.
    ASSERT_TRUE(run(l, Decrypt{.input = box, .output_name = out}));
    EXPECT_EQ(result_line(l), "O<box.mvn> Decrypted to: <chosen.dat>");
    EXPECT_EQ(ScratchDir::read(out), QByteArray("plain text"));
    EXPECT_EQ(engine_test::entries(dir.path()), (QStringList{"box.mvn", "chosen.dat"}));
}

// Puts another file under path: what a second worker's output does when it
// is renamed over a name this worker still means to wipe.
void replace_file(const QString &path, const QByteArray &bytes)
{
    // Made in the same folder, since rename(2) does not work across file systems.
    const QString other = path + QStringLiteral(".other");
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    // Closing writes out what QFile still buffers, so the new file is complete before it takes the
    // name.
    f.close();
    // rename(2) replaces the file in one step, and the path then leads to a different file.
    // QFile::rename() would refuse a name that exists.
    ASSERT_EQ(::rename(native(other).c_str(), native(path).c_str()), 0);
}

TEST_F(EncryptWorker, SourceReplacedAfterItWasReadIsNotWiped)
{
    const QString src = dir.write("a.txt", "original");
    Listeners l;
    l.on_status = [&](const QString &line) {
        // At this line the container is complete and the source has not been wiped yet, so only
        // the check before the wipe can notice the new file.
        if (line == "Saved to file: " + src + ".mvn#")
            replace_file(src, "someone else's file");
    };
    ASSERT_TRUE(run(l, Encrypt{.input = src, .delete_source = true}));
    EXPECT_EQ(result_line(l), "Wa.txt Warning. Could finalize. Code (1)");
    EXPECT_TRUE(l.statuses().contains("Could NOT wipe file:" + src));
    EXPECT_EQ(ScratchDir::read(src), QByteArray("someone else's file"));
    // The 8 bytes are those of "original". The 19 bytes of the file that replaced it must not have
    // got into the container.
    EXPECT_EQ(QFileInfo(src + ".mvn").size(), 90 + 5 + 8);
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

// The source is wiped only while it is still the file that was read and
// has no other names.
TEST_F(EncryptWorker, SourceThatIsNotWhatWasReadOrNotOursAloneIsKept)
{
    struct Case {
        const char *name;
        const char *at_status;           // the change is made when this line is shown
        std::function<void(const QString &)> change;
        QByteArray after;                // the source's bytes afterwards
        const char *reason;
    };
    const QByteArray original = engine_test::pattern_bytes(5000);
    const Case cases[] = {
        {"grown", "Encypting the file now.",
         [](const QString &src) {
             // Appending makes the file 4 bytes longer and leaves the first 5000 as they were, so
             // the size gives the change away.
             QFile f(src);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("more");
         },
         original + "more", " changed after it was read; it was not wiped."},
        {"rewritten", "Saved to file: ",
         [](const QString &src) {
             // ReadWrite does not truncate the file, as WriteOnly alone would. Only the first byte
             // changes and the size stays the same.
             QFile f(src);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write("X");
             f.close();
             // A later modification time, whatever the clock's resolution.
             struct timespec times[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
             // UTIME_OMIT leaves the access time alone; the second entry sets the modification
             // time.
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(src).constData(), times, 0), 0);
         },
         "X" + original.mid(1), " changed after it was read; it was not wiped."},
        {"hard_linked", "Encryption started for file: ",
         [](const QString &src) {
             // The second name changes neither the content nor the size, only the number of links.
             // A wipe would destroy the data under both names.
             ASSERT_EQ(::link(QFile::encodeName(src).constData(),
                              QFile::encodeName(src + ".second").constData()), 0);
         },
         original, " has other hard links; it was not wiped."},
    };
    for (const Case &c : cases) {
        // Each case has its own folder. Otherwise the container of the case before would hold the
        // name a.txt.mvn and the size check would look at the wrong file.
        ScratchDir d;
        const QString src = d.write("a.txt", original);
        Listeners l;
        l.on_status = [&](const QString &line) {
            // Compared by the start, because some of these lines go on with a path and each ends
            // in "#".
            if (line.startsWith(QLatin1String(c.at_status)))
                c.change(src);
        };
        ASSERT_TRUE(run(l, Encrypt{.input = src, .delete_source = true}));
        EXPECT_EQ(result_line(l), "Wa.txt Warning. Could finalize. Code (1)") << c.name;
        EXPECT_TRUE(l.statuses().contains("The file: " + src + c.reason)) << c.name;
        EXPECT_TRUE(l.statuses().contains("Could NOT wipe file:" + src)) << c.name;
        EXPECT_TRUE(ScratchDir::read(src) == c.after) << c.name;
        // The container has 5095 bytes in each case. The 4 bytes added in the "grown" case are not
        // in it.
        EXPECT_EQ(QFileInfo(src + ".mvn").size(), 90 + 5 + 5000) << c.name;
    }
}

TEST_F(DecryptWorker, TwoContainersOfOneStoredNameGiveTwoFiles)
{
    const QString first = engine_test::write_container(dir.file("first.mvn"), crafted(1, "Same.txt"));
    engine_test::Crafted other = crafted(6, "Same.txt");
    other.content = "other text";
    const QString second = engine_test::write_container(dir.file("second.mvn"), other);
    Listeners a, b;
    // The two run one after the other, so the second is certain to find Same.txt already there.
    ASSERT_TRUE(run(a, Decrypt{.input = first}));
    ASSERT_TRUE(run(b, Decrypt{.input = second}));
    EXPECT_EQ(result_line(a), "O<first.mvn> Decrypted to: <Same.txt>");
    EXPECT_EQ(result_line(b), "O<second.mvn> Decrypted to: <Same (1).txt>");
    EXPECT_TRUE(b.statuses().contains("Writing to file: " + dir.file("Same (1).txt")));
    EXPECT_EQ(ScratchDir::read(dir.file("Same.txt")), QByteArray("plain text"));
    EXPECT_EQ(ScratchDir::read(dir.file("Same (1).txt")), QByteArray("other text"));
}

TEST_F(DecryptWorker, ContainerReplacedAfterItWasReadIsNotWiped)
{
    const QString box = engine_test::write_container(dir.file("box.mvn"), crafted(1, "a.txt"));
    Listeners l;
    l.on_status = [&](const QString &line) {
        // The replacement happens while the output is being written. The output must still hold
        // the text of the first container, and the new file under its name must not be wiped.
        if (line.startsWith(QLatin1String("Writing to file: ")))
            replace_file(box, "a newer container");
    };
    ASSERT_TRUE(run(l, Decrypt{.input = box, .wipe_source = true}));
    EXPECT_EQ(result_line(l), "Wbox.mvn Warning. Could not wipe temp file. Code (1)");
    EXPECT_TRUE(l.statuses().contains("Error while wiping the file."));
    EXPECT_EQ(ScratchDir::read(box), QByteArray("a newer container"));
    EXPECT_EQ(ScratchDir::read(dir.file("a.txt")), QByteArray("plain text"));
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

TEST_F(DecryptWorker, ThreadThatCannotBeCreatedIsReported)
{
    const QString box = engine_test::write_container(dir.file("box.mvn"), crafted(1, "a.txt"));
    Listeners l;
    ThreadFailures failures;
    failures.fail_next(1);
    EXPECT_FALSE(run(l, Decrypt{.input = box, .thread_failures = &failures}));
    // The only event of the run: the decryption has a message of its own for this, and no done
    // signal follows.
    EXPECT_EQ(l.events, (std::vector<Event>{message("main", WM_DECRYPT_THREAD_FAILED)}));
}

// ---- both workers ----------------------------------------------------------

// Makes the final step of every output written in one folder fail: unnamed
// files are refused, and the named part is taken away just before it would
// get its name.
class FailingCommits : public platform::OutputFileOps {
public:
    explicit FailingCommits(const QString &folder) : folder_(folder) {}

    int open_unnamed(const std::string &) override
    {
        // This is the error an unnamed file gives on a file system without support for it. The
        // output then has to go through a named part, which is what rename() below needs.
        errno = EOPNOTSUPP;
        return -1;
    }
    int rename(const std::string &from, const std::string &to, bool replace) override
    {
        take_parts();
        // The real rename now looks for a part that is gone. The system itself reports the missing
        // file, and its text appears in the expected result lines.
        return OutputFileOps::rename(from, to, replace);
    }

private:
    void take_parts() const
    {
        const QDir dir(folder_);
        // Takes every part in the folder, not just the one about to be renamed, so the folder
        // should hold this worker's output alone.
        for (const QString &part : dir.entryList({QStringLiteral("~@~mvn*.part")}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(part));
    }
    QString folder_;
};

TEST(WorkerOutputs, OutputThatCannotBeNamedFailsTheJobAndKeepsTheSource)
{
    // Each worker is told to remove its source once its output is done.
    const struct {
        const char *what;
        // The lambdas call the free function run(), which chooses the worker by the type of its
        // settings, Encrypt or Decrypt.
        std::function<bool(Listeners &, const QString &, platform::OutputFileOps *)> run;
        const char *line;
    } workers[] = {
        {"encryption", [](Listeners &l, const QString &source, platform::OutputFileOps *ops) {
             return run(l, Encrypt{.input = source, .delete_source = true, .output_ops = ops});
         }, "Esource Error. Could not write the container: No such file or directory. Code (-100)"},
        {"decryption", [](Listeners &l, const QString &source, platform::OutputFileOps *ops) {
             return run(l, Decrypt{.input = source, .wipe_source = true, .output_ops = ops});
         }, "Esource Could not write output file: No such file or directory. Code (-4)"},
    };
    for (const auto &w : workers) {
        SCOPED_TRACE(w.what);
        EngineEnvironment env;
        ScratchDir dir;
        // A valid container serves both workers: the decryption needs one, and the encryption
        // takes any file. Its name "source" appears in both expected lines.
        const QString source = engine_test::write_container(dir.file("source"), crafted(3, "plain.txt"));
        const QByteArray before = ScratchDir::read(source);
        Listeners l;
        {
            // Declared in an inner block around the run; run() has waited for the worker's end
            // before this object is destroyed.
            FailingCommits failing(dir.path());
            ASSERT_TRUE(w.run(l, source, &failing));
        }
        EXPECT_EQ(result_line(l), QString::fromLatin1(w.line));
        // Removal was asked for, so unchanged bytes show that neither worker began to wipe its
        // source.
        EXPECT_EQ(ScratchDir::read(source), before);
        EXPECT_EQ(engine_test::entries(dir.path()), QStringList{"source"}) << "no output, no part";
        EXPECT_TRUE(env.temp_entries().isEmpty());
    }
}

TEST(WorkerOutputs, FolderOfTheOutputsNameIsKeptAndTheOutputTakesTheNextName)
{
    EngineEnvironment env;
    ScratchDir dir;
    const QString src = dir.write("a.txt", "abc");
    QDir().mkpath(dir.file("a.txt.mvn"));
    Listeners e;
    ASSERT_TRUE(run(e, Encrypt{.input = src}));
    EXPECT_EQ(result_line(e), "O<a.txt> Encrypted to: <a.txt (1).mvn>");

    // The container's stored name "a.txt" is now a folder too.
    ASSERT_TRUE(QFile::remove(src));
    // The source had to be removed first, since a file and a folder cannot share a name.
    QDir().mkpath(src);
    Listeners d;
    ASSERT_TRUE(run(d, Decrypt{.input = dir.file("a.txt (1).mvn")}));
    // The two numbers are independent. The container was numbered because a folder had its name,
    // but inside it still stores "a.txt"; that name is now taken by a folder as well, so the
    // output becomes "a (1).txt".
    EXPECT_EQ(result_line(d), "O<a.txt (1).mvn> Decrypted to: <a (1).txt>");
    EXPECT_EQ(ScratchDir::read(dir.file("a (1).txt")), QByteArray("abc"));
    EXPECT_TRUE(QFileInfo(dir.file("a.txt.mvn")).isDir());
    EXPECT_TRUE(QFileInfo(src).isDir());
}

TEST(DecryptResultLines, EveryCode)
{
    // The code 42 has no text of its own and gives the general line, which names the operation but
    // no file. As in the encryption, code 1 is the only warning.
    struct Case {
        int code;
        const char *line;
    } cases[] = {{0, "O<b.mvn> Decrypted to: <b.txt>"},
                 {1, "Wb.mvn Warning. Could not wipe temp file. Code (1)"},
                 {-1, "Eb.mvn Wrong password. Code (-1)"},
                 {-2, "Eb.mvn Could not read file. Code (-2)"},
                 {-3, "Eb.mvn Could not Decrypt. Code (-3)"},
                 {-4, "Eb.mvn Could not write output file. Code (-4)"},
                 {-5, "Eb.mvn The file format is not valid. Code (-5)"},
                 {-10, "Eb.mvn Cipher code was not recognized (-10)"},
                 {-15, "Eb.mvn Integrity Record does not match the resulting file. Code (-15)"},
                 {-100, "Eb.mvn General error during decryption. Code (-100)"},
                 {42, "EError. Decryption. Code:42"}};
    for (const Case &c : cases)
        EXPECT_EQ(TDecrypt_thr::result_line(c.code, "b.mvn", "/x/b.txt"), QString::fromLatin1(c.line));
}

}  // namespace
