/*
 * Tests the helpers that deal with the world outside the calling code: text commands between
 * registered windows, resources saved to disk, started programs, mounted volumes and system
 * figures. Files are written to a scratch folder made for each test. Expected drive kinds come
 * from the platform layer at run time, and the other machine figures are checked by range or
 * against each other, so no particular machine is assumed.
 */
#include "utilities/some_utility_functions.h"

#include "platform/files.h"
#include "platform/prompter.h"
#include "platform/window_messages.h"
#include "support/test_dirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

using test_support::ScratchDir;

// ---- text commands -------------------------------------------------------

struct Received {
    // Holds a copy of the envelope, so a test can examine it after the sending call has returned.
    quintptr sender = 0;
    platform::CopyData data;
};

TEST(TextCommands, EnvelopeOfATextReachesTheTargetWindow)
{
    QObject target_window, sender_window;
    std::vector<Received> got;
    int posted = 0;
    // The first handler counts posted messages and the second collects envelopes, which shows by
    // which of the two routes something arrived. The sender below needs no handlers, as only its
    // handle is used.
    const platform::WindowHandle target = platform::register_window(
        &target_window,
        {[&](unsigned, quintptr, qintptr) -> qintptr { ++posted; return 0; },
         [&](quintptr sender, const platform::CopyData &d) { got.push_back({sender, d}); }});
    const platform::WindowHandle sender = platform::register_window(&sender_window, {});

    // The command is handled at once; what waits in the queue still waits
    // (the event loop is not run).
    platform::post_message(target, platform::WM_USER + 1);
    send_progress_command(target, sender, QStringLiteral("C"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sender, sender);
    EXPECT_EQ(got[0].data.dwData, 0u);
    // The size counts the closing zero byte: "C" travels as two bytes, while text() gives it back
    // without the zero.
    EXPECT_EQ(got[0].data.cbData, 2u);
    EXPECT_EQ(got[0].data.lpData, QByteArray("C\0", 2));
    EXPECT_EQ(got[0].data.text(), QByteArray("C"));
    EXPECT_EQ(posted, 0);
    // Delivers the waiting message without running an event loop, which proves that it was still
    // queued and not lost.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(posted, 1);

    // The size must count UTF-8 bytes, not characters. This path has 19 characters but takes 25
    // bytes, so the envelope holds 26 with the closing zero.
    const QString path = QStringLiteral("A/home/\u00e9t\u00e9/\u0444\u0430\u0439\u043b.txt");
    send_progress_command(target, sender, path);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(QString::fromUtf8(got[1].data.text()), path);
    EXPECT_EQ(got[1].data.cbData, quint32(path.toUtf8().size() + 1));
}

TEST(TextCommands, AClosedTargetIsNoFailure)
{
    auto window = std::make_unique<QObject>();
    int calls = 0;
    const platform::WindowHandle target = platform::register_window(
        window.get(), {{}, [&](quintptr, const platform::CopyData &) { ++calls; }});
    // Destroys the window while its handle value is kept. Sending to that stale handle, or to
    // handle 0, must return quietly and reach no handler.
    window.reset();
    send_progress_command(target, 0, QStringLiteral("X"));
    send_progress_command(0, 0, QStringLiteral("X"));
    EXPECT_EQ(calls, 0);
}

// ---- resources -------------------------------------------------------------

QByteArray resource_bytes(const QString &name, const QString &type)
{
    // Gives the reference bytes for the saved copies. A resource that cannot be opened reads as
    // empty, so the first test below asserts that there is content; otherwise two empty results
    // would pass as equal.
    QFile f(utilities::resource_path(name, type));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Resources, SavedBytesAreTheResourceAndReplaceTheTarget)
{
    ScratchDir dir;
    const QByteArray expected = resource_bytes("fish", "ANICURSOR");
    ASSERT_FALSE(expected.isEmpty());
    const QString target = dir.write("fish.ani", "an older, longer content than nothing");
    save_resource_to_file("fish", "ANICURSOR", target);
    EXPECT_EQ(ScratchDir::read(target), expected);
    const QString fresh = dir.file("new.ani");
    save_resource_to_file("fish", "ANICURSOR", fresh);
    EXPECT_EQ(ScratchDir::read(fresh), expected);
}

TEST(Resources, FailuresRaiseAndLeaveTheTargetAlone)
{
    ScratchDir dir;
    const QString target = dir.write("keep.txt", "keep me");
    // The resource has to be found before the target is opened for writing, or a wrong name would
    // cost the user the old content.
    EXPECT_THROW(save_resource_to_file("no-such", "ANICURSOR", target), utilities::SystemError);
    EXPECT_EQ(ScratchDir::read(target), QByteArray("keep me"));
    // A missing parent folder is a failure; it is not created on the way.
    EXPECT_THROW(save_resource_to_file("fish", "ANICURSOR", dir.file("missing/x.ani")),
                 utilities::SystemError);
    EXPECT_FALSE(QFileInfo::exists(dir.file("missing")));
}

TEST(Resources, TemporaryCopyIsPrivateAndRemovedOnFailure)
{
    ScratchDir dir;
    const QString name = save_resource_to_temp_file("dog", "ANICURSOR", dir.path());
    // absolutePath() has no closing slash but the scratch path has one, hence the added '/'.
    EXPECT_EQ(QFileInfo(name).absolutePath() + '/', dir.path());
    EXPECT_EQ(ScratchDir::read(name), resource_bytes("dog", "ANICURSOR"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    // The mask drops the file type and keeps the permission and special bits, so only read and
    // write for the owner passes.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    EXPECT_THROW(save_resource_to_temp_file("no-such", "ANICURSOR", dir.path()), utilities::SystemError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // only the first copy
}

// ---- programs ------------------------------------------------------------

bool wait_for_file(const QString &path)
{
    // A started program runs on its own, so its result may appear after run_program returns.
    // Polling every 20 ms gives it up to 20 seconds, and then false makes the test fail instead of
    // hanging.
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(path)) {
        if (clock.elapsed() > 20000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

TEST(Programs, StartsWithAnArgumentListAndNoShell)
{
    ScratchDir dir;
    // A shell would split this at the blank and the semicolon.
    const QString odd = dir.file("a b; touch pwned $(id)");
    ASSERT_TRUE(run_program("touch", {odd}));
    EXPECT_TRUE(wait_for_file(odd));
    EXPECT_FALSE(QFileInfo::exists(dir.file("a")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("pwned")));
}

TEST(Programs, ReportsWhatCannotStart)
{
    ScratchDir dir;
    EXPECT_FALSE(run_program(QString()));
    EXPECT_FALSE(run_program(dir.file("no-such-program")));
    // The whole string is taken as the name of one program, which does not exist. A shell would
    // have run "true" and reported success.
    EXPECT_FALSE(run_program("true; touch " + dir.file("x")));
}

// ---- drives ----------------------------------------------------------------

TEST(Drives, PathsThatAreNotAbsoluteAreIncorrect)
{
    // A path counts as absolute only with a leading slash, so "c:" is refused like any relative
    // name.
    for (const char *p : {"", "a", "c:", "relative/path"}) {
        QString text;
        EXPECT_FALSE(get_drive_type(QString::fromLatin1(p), text));
        EXPECT_EQ(text, "Path is incorrect. \rPath: [" + QString::fromLatin1(p) + "]");
    }
}

TEST(Drives, KindsOfTheVolumesOfThisMachine)
{
    const struct {
        platform::DriveType type;
        const char *text;
        bool writable;
    } table[] = {
        {platform::DriveType::Unknown, "<unknown>", false},
        {platform::DriveType::NoRootDir, "<Error- Root dir does not exist>", false},
        {platform::DriveType::Removable, "<Removable Media>", true},
        {platform::DriveType::Fixed, "<Hard Disk>", true},
        {platform::DriveType::Remote, "<Network_drive>", true},
        {platform::DriveType::CdRom, "<CD_ROM>", false},
        {platform::DriveType::RamDisk, "<Ram Disk>", true},
    };
    QList<platform::Volume> volumes = platform::mounted_volumes();
    ScratchDir dir;
    // Adds the volume of the scratch folder, so there is at least one to check even if the list of
    // mounted volumes is empty.
    volumes.append({utilities::volume_root(dir.path()), QString(),
                    platform::drive_type(utilities::volume_root(dir.path()))});
    int checked = 0;
    for (const platform::Volume &v : volumes) {
        SCOPED_TRACE(v.root.toStdString());
        for (const auto &row : table) {
            if (row.type != v.type)
                continue;
            ++checked;
            QString text;
            EXPECT_EQ(get_drive_type(v.root, text), row.writable);
            EXPECT_EQ(text, QString::fromLatin1(row.text));
            // A path still to be made on the volume is of its kind too.
            QString below;
            EXPECT_EQ(get_drive_type(v.root + "no/such/folder/", below), row.writable);
            EXPECT_EQ(below, text);
        }
    }
    // A volume whose kind is absent from the table matches no row and would pass unnoticed;
    // counting the matches catches it.
    EXPECT_GE(checked, volumes.size());
}

TEST(Drives, VolumeRootHoldsThePath)
{
    ScratchDir dir;
    const QString root = utilities::volume_root(dir.path());
    EXPECT_TRUE(root.endsWith('/'));
    EXPECT_TRUE(dir.path().startsWith(root));
    // The path need not exist to be placed on its volume.
    EXPECT_EQ(utilities::volume_root(dir.path() + "not/yet/there"), root);
    EXPECT_EQ(utilities::volume_root("/"), QStringLiteral("/"));
    EXPECT_EQ(utilities::volume_root("relative"), QString());
}

qint64 number_after_label(const QString &line)
{
    // Takes what follows ": " and drops the thousands separators, so "Free Clusters     : 1,024"
    // gives 1024. Text that is no number is reported as a failure and yields 0.
    const QString digits = line.mid(line.indexOf(": ") + 2).remove(',');
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    EXPECT_TRUE(ok) << line.toStdString();
    return v;
}

TEST(Drives, InformationBoxShowsTheVolumesFigures)
{
    ScratchDir dir;
    platform::ScriptedPrompter prompter;
    const QStringList lines = drive_information(dir.path()).split('\r');
    EXPECT_TRUE(prompter.asked().empty()) << "the caller shows the box";
    // Nine lines are the heading, a blank, the type and six figures. The count is asserted because
    // the lines are read by index below.
    ASSERT_EQ(lines.size(), 9);
    const QString root = utilities::volume_root(dir.path());
    QString type_text;
    get_drive_type(root, type_text);
    EXPECT_EQ(lines[0], "Drive [" + root + "]");
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], "Drive type        " + type_text);
    const char *labels[] = {"Sectors/Cluster  : ", "Bytes/Sector      : ",
                            "Free Clusters     : ", "Total Clusters    : ",
                            "Total bytes        : ", "Free bytes         : "};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(lines[3 + i].startsWith(QString::fromLatin1(labels[i]))) << lines[3 + i].toStdString();
    const qint64 spc = number_after_label(lines[3]);
    const qint64 bps = number_after_label(lines[4]);
    const qint64 free_clusters = number_after_label(lines[5]);
    const qint64 total_clusters = number_after_label(lines[6]);
    EXPECT_GT(total_clusters, 0);
    // Bytes are clusters times sectors per cluster times bytes per sector: 1,000 clusters of 8
    // sectors of 512 bytes make 4,096,000. All figures come from the same text, so free space
    // changing meanwhile does not disturb the check.
    EXPECT_EQ(number_after_label(lines[7]), total_clusters * spc * bps);
    EXPECT_EQ(number_after_label(lines[8]), free_clusters * spc * bps);
    EXPECT_EQ(lines[7].mid(lines[7].indexOf(": ") + 2),
              int_to_str_thousands(total_clusters * spc * bps));
}

TEST(Drives, InformationOfAnIncorrectPathShowsZeros)
{
    // The type line carries the whole error message, including its own line break, so this text
    // has ten lines instead of nine.
    EXPECT_EQ(drive_information("x"),
              "Drive [x]\r\rDrive type        Path is incorrect. \rPath: [x]\r"
              "Sectors/Cluster  : 0\rBytes/Sector      : 0\rFree Clusters     : 0\r"
              "Total Clusters    : 0\rTotal bytes        : 0\rFree bytes         : 0");
}

// ---- system figures ------------------------------------------------------

TEST(SystemFigures, MemoryAndNamesAreFilledIn)
{
    // The figures start at -1, which fails the lower bounds tested below if a value is never
    // filled in.
    qint64 total = -1, avail = -1, load = -1, page_total = -1, page_avail = -1, virt_total = -1,
           virt_avail = -1;
    QString processor = "kept", system = "kept";
    get_system_information(total, avail, load, page_total, page_avail, virt_total, virt_avail,
                           processor, system);
    EXPECT_GT(total, 0);
    EXPECT_GE(avail, 0);
    EXPECT_LE(avail, total);
    EXPECT_GE(load, 0);
    EXPECT_LE(load, 100);
    EXPECT_GE(page_total, 0);
    EXPECT_FALSE(processor.isEmpty());
    EXPECT_FALSE(system.isEmpty());

    qint64 total2 = -1, avail2 = -1, load2 = -1;
    get_memory_status(total2, avail2, load2);
    // Total memory is the same in both calls and is compared exactly; the load moves between them,
    // so only its range is checked.
    EXPECT_EQ(total2, total);
    EXPECT_GE(load2, 0);
    EXPECT_LE(load2, 100);

    int frame = -1, caption = -1, scroll = -1;
    get_window_metrics(frame, caption, scroll);
    EXPECT_GE(frame, 0);
    EXPECT_GT(caption, 0);
    EXPECT_GT(scroll, 0);
}

}  // namespace
