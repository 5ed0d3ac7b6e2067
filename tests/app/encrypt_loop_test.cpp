#include "app/encrypt_loop.h"

#include "platform/prompter.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <functional>

namespace {

using platform::Answer;

class FakeHost : public app::EncryptHost {
public:
    QStringList selection;
    bool all_at_once = false;
    bool read_only_ask = true;
    bool random_names = false;
    QSet<QString> read_only, attributes_fail, read_only_test_fails;
    bool stop = false;
    QStringList memo;
    QList<QPair<QString, QString>> rows;
    QList<QPair<QString, QString>> started;  // (path, new name)
    std::function<int(const QString &)> result = [](const QString &) { return 0; };
    int brought_up = 0;

    int selected_count() const override { return int(selection.size()); }
    QString peek_selected(int i) const override { return selection.value(i); }
    QString take_selected() override { return selection.takeFirst(); }
    bool option_all_at_once() const override { return all_at_once; }
    void set_option_all_at_once(bool on) override { all_at_once = on; }
    bool option_read_only_ask() const override { return read_only_ask; }
    bool option_random_names() const override { return random_names; }
    bool is_read_only(const QString &p, bool *ro) override
    {
        *ro = read_only.contains(p);
        return !read_only_test_fails.contains(p);
    }
    bool clear_file_attributes(const QString &p) override { return !attributes_fail.contains(p); }
    QString random_name() override { return QStringLiteral("QWERTYUIOP"); }
    bool stop_requested() const override { return stop; }
    void set_stop_requested(bool on) override { stop = on; }
    void into_m3(const QString &line) override { memo << line; }
    void log_row(const QString &t, const QString &s) override { rows.append({t, s}); }
    void bring_up() override { ++brought_up; }
    int encrypt_one(const QString &p, const QString &n) override
    {
        started.append({p, n});
        return result(p);
    }
    QStringList started_paths() const
    {
        QStringList l;
        for (const auto &s : started)
            l << s.first;
        return l;
    }
};

class EncryptLoopTest : public ::testing::Test {
protected:
    QString file(const char *name) { return dir.write(QString::fromLatin1(name), "data"); }
    void run() { app::EncryptLoop(host).run(); }
    test_support::ScratchDir dir;
    FakeHost host;
    platform::ScriptedPrompter prompter;
};

const QString kSkipped = QStringLiteral("Skipped");

TEST_F(EncryptLoopTest, EmptySelectionSaysSo)
{
    run();
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("You have not selected any files to encrypt.")});
    EXPECT_TRUE(host.started.isEmpty());
}

TEST_F(EncryptLoopTest, OneMissingFileCancelsTheRun)
{
    const QString a = file("a.txt");
    const QString gone = dir.file(QStringLiteral("gone.txt"));
    host.selection = {a, gone, file("b.txt")};
    run();
    EXPECT_TRUE(host.started.isEmpty());
    EXPECT_EQ(host.memo, QStringList{QStringLiteral("File not found.") + gone + QStringLiteral("#")});
    EXPECT_EQ(prompter.box_texts(),
              QStringList{QStringLiteral("The file: \r") + gone + QStringLiteral("\r\rwas not found in the directory specified.")});
    EXPECT_EQ(prompter.asked().at(0).box, platform::BoxKind::Warning);
}

TEST_F(EncryptLoopTest, FolderIsNotAFile)
{
    host.selection = {dir.path()};
    run();
    EXPECT_TRUE(host.started.isEmpty());
    EXPECT_EQ(host.memo.size(), 1);
}

TEST_F(EncryptLoopTest, ReadOnlyRule)
{
    struct {
        const char *what;
        bool ask;
        std::optional<Answer> answer;
        bool encrypted;
    } rows[] = {
        {"asked, Yes", true, Answer::Yes, true},
        {"asked, No", true, Answer::No, false},
        {"not asked", false, std::nullopt, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        FakeHost h;
        prompter.clear();
        const QString p = file("ro.txt");
        h.selection = {p};
        h.read_only = {p};
        h.read_only_ask = row.ask;
        if (row.answer)
            prompter.push_answer(*row.answer);
        app::EncryptLoop(h).run();
        EXPECT_EQ(h.started_paths(), row.encrypted ? QStringList{p} : QStringList{});
        EXPECT_EQ(h.rows.size(), row.encrypted ? 0 : 1);
        if (row.ask) {
            EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("The file:") + p +
                                                        QStringLiteral("\ris marked as readonly.\rDo you want to continue with the encryption?")});
        } else {
            EXPECT_TRUE(prompter.asked().empty());
        }
    }
}

TEST_F(EncryptLoopTest, SkipsWithoutQuestion)
{
    const QString old = file("a.mvo");
    const QString locked = file("locked.txt");
    const QString untestable = file("odd.txt");
    const QString fine = file("fine.txt");
    host.selection = {old, locked, untestable, fine};
    host.attributes_fail = {locked};
    host.read_only_test_fails = {untestable};
    run();
    EXPECT_EQ(host.started_paths(), QStringList{fine});
    EXPECT_EQ(host.rows, (QList<QPair<QString, QString>>{{old, kSkipped}, {locked, kSkipped}, {untestable, kSkipped}}));
    // Only the attributes failure speaks.
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].box, platform::BoxKind::Error);
    EXPECT_TRUE(prompter.asked()[0].text.startsWith(QStringLiteral("Could not clear attributes of the the file: \r") + locked));
}

TEST_F(EncryptLoopTest, ContainersAreAskedAbout)
{
    const QString m1 = file("1.mvn"), m2 = file("2.mvn"), m3 = file("3.mvn"), m4 = file("4.mvn"), t = file("t.txt");
    host.selection = {m1, m2, m3, t, m4};
    prompter.push_answer(Answer::Yes);
    prompter.push_answer(Answer::No);
    prompter.push_answer(Answer::NoToAll);
    run();
    EXPECT_EQ(host.started_paths(), (QStringList{m1, t}));
    EXPECT_EQ(host.rows, (QList<QPair<QString, QString>>{{m2, kSkipped}, {m3, kSkipped}, {m4, kSkipped}}));
    ASSERT_EQ(prompter.asked().size(), 3u);  // none for the fourth container
    for (const auto &a : prompter.asked()) {
        EXPECT_EQ(a.buttons, platform::Buttons::YesNoNoToAll);
        EXPECT_EQ(a.text, QStringLiteral("The extension of this file shows that is is encrypted\rAre you sure you want to encrypt it?\r"));
    }
}

TEST_F(EncryptLoopTest, AllAtOnceLimit)
{
    struct {
        int files;
        bool stays_on;
    } rows[] = {{200, true}, {201, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.files);
        prompter.clear();
        FakeHost h;
        h.all_at_once = true;
        for (int i = 0; i < row.files; ++i)
            h.selection << file(qPrintable(QStringLiteral("f%1").arg(i)));
        app::EncryptLoop loop(h);
        loop.run();
        EXPECT_EQ(h.all_at_once, row.stays_on);
        EXPECT_EQ(loop.started(), row.files);
        EXPECT_EQ(prompter.box_texts().size(), row.stays_on ? 0 : 1);
        if (!row.stays_on) {
            EXPECT_TRUE(prompter.box_texts()[0].startsWith(QStringLiteral("The number of selected files exceeds 200.")));
        }
    }
}

TEST_F(EncryptLoopTest, RandomNames)
{
    const QString a = file("a.txt");
    host.selection = {a};
    host.random_names = true;
    run();
    ASSERT_EQ(host.started.size(), 1);
    EXPECT_EQ(host.started[0].second, QStringLiteral("QWERTYUIOP"));
}

TEST_F(EncryptLoopTest, SameFileTwiceIsEncryptedOnce)
{
    const QString a = file("sub/a.txt");
    const QString b = file("b.txt");
    const QString link = dir.file(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(a, link));
    // A folder's expansion and a file inside it, another spelling, a link.
    host.selection = {a, b, dir.path() + QStringLiteral("sub/../sub/a.txt"), a, link};
    run();
    EXPECT_EQ(host.started_paths(), (QStringList{a, b}));
    EXPECT_TRUE(host.rows.isEmpty());
}

TEST_F(EncryptLoopTest, FailuresAndStop)
{
    const QString a = file("a.txt"), b = file("b.txt"), c = file("c.txt"), d = file("d.txt");
    host.selection = {a, b, c, d};
    host.result = [&](const QString &p) {
        if (p == a)
            return -1;             // creating the worker failed: go on
        if (p == c) {
            host.stop = true;      // the thread could not start: stop
            return -3;
        }
        return 0;
    };
    app::EncryptLoop loop(host);
    loop.run();
    EXPECT_EQ(host.started_paths(), (QStringList{a, b, c}));
    EXPECT_EQ(host.selection, QStringList{d});
    EXPECT_EQ(loop.started(), 1);
    EXPECT_EQ(prompter.box_texts(), (QStringList{QStringLiteral("An error occured during encryption."),
                                                 QStringLiteral("An error occured during encryption.")}));
}

TEST_F(EncryptLoopTest, StopFlagIsClearedAtStart)
{
    host.stop = true;
    host.selection = {file("a.txt")};
    run();
    EXPECT_EQ(host.started.size(), 1);
}

}  // namespace
