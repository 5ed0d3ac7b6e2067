// The whole program from its start to its exit: what a first run in an empty
// settings folder shows and stores, what the next run reads back, and the
// exit status.

#include "engine/engine_test_support.h"
#include "platform/registry.h"
#include "program_fixture.h"
#include "settings/options.h"

#include <QRect>
#include <QVariant>

#include <functional>

#include <csignal>
#include <cstring>

#include <sys/resource.h>

namespace {

const QString kMainKey = QStringLiteral("software\\Morvane");
const QString kOptionsKey = QStringLiteral("software\\Morvane\\options");

class StartAndExitTest : public program_test::ProgramFixture {
protected:
    // Runs use with the registry of the program's settings folder, as a new
    // process would read it.
    void with_settings(const std::function<void(platform::Registry &)> &use)
    {
        const QByteArray old = qgetenv("MORVANE_CONFIG_DIR");
        qputenv("MORVANE_CONFIG_DIR", (root.path() + QStringLiteral("cfg")).toUtf8());
        platform::Registry::reset_cache();
        {
            platform::Registry reg;
            use(reg);
        }
        platform::Registry::reset_cache();
        qputenv("MORVANE_CONFIG_DIR", old);
    }
    // An integer of key; -1 when it is missing.
    int stored(const QString &key, const QString &name)
    {
        int value = -1;
        with_settings([&](platform::Registry &reg) {
            if (reg.open_key(key, false)) {
                const auto v = reg.integer(name);
                if (v.ok())
                    value = v.value;
            }
        });
        return value;
    }
    void store(const QString &key, const QString &name, int value)
    {
        with_settings([&](platform::Registry &reg) {
            ASSERT_TRUE(reg.open_key(key, false));
            ASSERT_TRUE(reg.set_integer(name, value).ok());
        });
    }
};

// A first run in an empty settings folder shows the colourful toolbars,
// places the options window over the main window's middle and counts one
// start; the next run reads back what the first stored and counts two.
TEST_F(StartAndExitTest, FirstRunAndTheRunAfterIt)
{
    int code = -1;
    QStringList t = run({}, {QStringLiteral("close-when-idle")}, &code, QStringLiteral("first"));
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(with_prefix(t, QStringLiteral("box ")).isEmpty()) << t.join('\n').toStdString();
    EXPECT_EQ(stored(kMainKey, QStringLiteral("times")), 1);
    EXPECT_EQ(stored(kOptionsKey, QStringLiteral("times")), 1);
    EXPECT_EQ(stored(kOptionsKey, QStringLiteral("nice_look")), 1);  // "Colorful"
    // The options window (540 x 400) was placed from where the main window
    // stood, which the run stored too: half of the main window's far edge
    // less the options window's size.
    const QRect main(stored(kMainKey, QStringLiteral("pos_left")), stored(kMainKey, QStringLiteral("pos_top")),
                     stored(kMainKey, QStringLiteral("pos_width")), stored(kMainKey, QStringLiteral("pos_height")));
    ASSERT_EQ(main.topLeft(), QPoint(20, 20));
    ASSERT_EQ(main.width(), 615);
    const settings::Options placed = settings::Options::first_use(main, QSize(540, 400));
    EXPECT_EQ(placed.pos_left, 48);
    EXPECT_EQ(stored(kOptionsKey, QStringLiteral("pos_left")), placed.pos_left);
    EXPECT_EQ(stored(kOptionsKey, QStringLiteral("pos_top")), placed.pos_top);

    // The user chose the serious look and moved the options window.
    store(kOptionsKey, QStringLiteral("nice_look"), 0);
    store(kOptionsKey, QStringLiteral("pos_left"), 130);
    store(kOptionsKey, QStringLiteral("pos_top"), 70);
    t = run({}, {QStringLiteral("close-when-idle")}, &code, QStringLiteral("second"));
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(with_prefix(t, QStringLiteral("box ")).isEmpty()) << t.join('\n').toStdString();
    EXPECT_EQ(stored(kMainKey, QStringLiteral("times")), 2);
    EXPECT_EQ(stored(kOptionsKey, QStringLiteral("times")), 1);  // the options key counts no starts
    EXPECT_EQ(stored(kOptionsKey, QStringLiteral("nice_look")), 0);
    EXPECT_EQ(stored(kOptionsKey, QStringLiteral("pos_left")), 130);
    EXPECT_EQ(stored(kOptionsKey, QStringLiteral("pos_top")), 70);
}

// No file of the program's process may grow past limit bytes: a write
// beyond fails as on a full disk (with "File too large").
std::function<void()> files_limited_to(rlim_t limit)
{
    return [limit] {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
    };
}

const QString kTooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));

struct FullRow {
    const char *what;
    QStringList args;  // "large.txt" has 20000 bytes
    int code;
    QString log;  // the log row, empty for none
    bool encrypt_box;
};

class SettingsOnAFullDisk : public StartAndExitTest, public testing::WithParamInterface<FullRow> {};

// The settings cannot be written at the end of a run: the user is told in
// a box, and a run from the command line ends with a failure. An encryption
// that cannot write its container names the cause.
TEST_P(SettingsOnAFullDisk, TellsTheUserAndTheExitStatus)
{
    const FullRow &row = GetParam();
    int code = -1;
    run({}, {QStringLiteral("close-when-idle")}, &code, QStringLiteral("first"));
    ASSERT_EQ(code, 0);
    root.write(QStringLiteral("data/large.txt"), QByteArray(20000, 'x'));
    const QByteArray settings_before = test_support::ScratchDir::read(root.path() + QStringLiteral("cfg/local_machine.reg"));
    ASSERT_GT(settings_before.size(), 1000);

    child_setup = files_limited_to(1000);
    const QStringList t = run(row.args, {QStringLiteral("reply pw-1"), QStringLiteral("close-when-idle")}, &code);
    EXPECT_EQ(code, row.code);
    const QStringList boxes = with_prefix(t, QStringLiteral("box "));
    ASSERT_FALSE(boxes.isEmpty()) << t.join('\n').toStdString();
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("2 The settings could not be saved.\\r"))) << boxes.last().toStdString();
    EXPECT_TRUE(boxes.last().endsWith(kTooLarge)) << boxes.last().toStdString();
    EXPECT_EQ(boxes.size(), row.encrypt_box ? 2 : 1) << boxes.join('\n').toStdString();
    if (row.encrypt_box) {
        EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("2 An error occured while encypting.\\r")));
        EXPECT_TRUE(boxes.first().contains(kTooLarge)) << boxes.first().toStdString();
    }
    EXPECT_EQ(with_prefix(t, QStringLiteral("log ")).join('\n').toStdString(), row.log.toStdString());
    // The settings of the run before stay whole.
    EXPECT_EQ(test_support::ScratchDir::read(root.path() + QStringLiteral("cfg/local_machine.reg")), settings_before);
}
INSTANTIATE_TEST_SUITE_P(
    StartAndExit, SettingsOnAFullDisk,
    testing::Values(FullRow{"no_parameters", {}, 0, QString(), false},
                    FullRow{"command_line", {QStringLiteral("--")}, 1, QString(), false},
                    FullRow{"container_past_the_end", {QStringLiteral("e"), QStringLiteral("large.txt")}, 1,
                            QStringLiteral("large.txt Error. Could not write the container: ") + kTooLarge +
                                QStringLiteral(". Code (-100)\tERROR"),
                            true}),
    [](const testing::TestParamInfo<FullRow> &i) { return std::string(i.param.what); });

// A container whose stored name is too long for a file name of its folder:
// the row says so instead of a general error, and nothing is written.
TEST_F(StartAndExitTest, StoredNameTooLongForTheFolderSaysSo)
{
    engine_test::Crafted c;
    c.stored_name = std::string(300, 'n') + ".txt";
    const QString container = engine_test::write_container(data(QStringLiteral("long.mvn")), c);
    int code = -1;
    const QStringList t = run({QStringLiteral("d"), container}, {QStringLiteral("reply pw"), QStringLiteral("close-when-idle")}, &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(with_prefix(t, QStringLiteral("log ")).join('\n').toStdString(),
              (QStringLiteral("long.mvn Could not write output file: ") +
               QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)) + QStringLiteral(". Code (-4)\tERROR"))
                  .toStdString());
    EXPECT_EQ(QDir(data()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("long.mvn")});
    EXPECT_TRUE(temp_folder_empty());
}

}  // namespace
