/*
 * Tests the application lock from its file up to its windows. The password's hash is written into
 * a file padded with filler, read back and compared with what is typed, while the options window
 * creates, keeps or deletes that file. AppLockTest gives each test its own configuration, scripted
 * answers to message boxes and a window opened on the lock page. The tables check that the switch
 * and the file agree after a close: a lock left on needs a file, and a lock switched off removes
 * it.
 */
#include "engine/enc_decr.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "settings/my_registry.h"
#include "options/option_form.h"
#include "settings/program_settings.h"
#include "settings/super_pass_form.h"
#include "settings/super_password_functions.h"
#include "support/controls.h"
#include "support/test_dirs.h"
#include "support/passwords.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

using settings::LockWrite;
using test_support::ScratchDir;

namespace {

// The window's widgets, found by name.
QCheckBox *cb_show_pass(const QWidget &w) { return control<QCheckBox>(&w, "cb_show_pass"); }
QPushButton *check_password_btn(const QWidget &w) { return control<QPushButton>(&w, "check_password_btn"); }

// The tests compare message texts exactly, including the carriage returns used as line breaks.
const QString kNotSet =
    "The application lock password has not been set correctly.\rIn order to set the password, you "
    "must re-enter it and press the \"set the password\" button.\r\rDo you want return to the "
    "options window and try to set the password now ?\r\rNote: if you choose (NO), the "
    "application lock will be disabled.\r";
const QString kSet = "The new password for accessing the application has been set.";
const QString kOffer =
    "The application lock password has been set.\r\rNOTE: You have not enabled the actual check "
    "to take place. \r\rDo you want the application lock to be enabled?";

// The environment is the first member, so it is set up before the others and destroyed after them.
class AppLockTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Registry::reset_cache(); }
    void TearDown() override
    {
        // The window stores its options when it is destroyed, so it goes before the cache is
        // reset; the other way round, its values could remain in the cache for the next test.
        window.reset();
        platform::Registry::reset_cache();
    }
    Toptions_frm &open(bool lock_on)
    {
        // The switch is set before the window is built, so the window starts out showing it. In a
        // loop, the new window is constructed before the assignment destroys the previous one.
        program.set(&settings::MainSettings::app_lock, lock_on);
        window = std::make_unique<Toptions_frm>(program, nullptr);
        control<QToolButton>(window.get(), "AppLock_btn")->click();
        return *window;
    }
    static bool stored_lock()
    {
        // Drops the cached values so that the read below reflects what was really stored. If the
        // key cannot be opened, the result is false without a read.
        platform::Registry::reset_cache();
        platform::Registry reg;
        return reg.open_key("software\\Morvane", false) && reg.read_bool("app_lock");
    }

    test_support::IsolatedEnvironment env;
    platform::ScriptedPrompter prompts;
    settings::ProgramSettings program;
    std::unique_ptr<Toptions_frm> window;
};

TEST_F(AppLockTest, LockFileLayout)
{
    ASSERT_EQ(settings::write_lock_file(test_support::password("secret")), LockWrite::Written);
    const QString name = lock_file_name();
    EXPECT_EQ(name, env.config_dir() + "raisepo.unf");
    const QByteArray bytes = ScratchDir::read(name);
    // The hash takes 40 characters from offset 3333, so bytes 3333 to 3372 belong to it and the
    // loop below skips just those. Every other byte must be filler between 69 and 99.
    ASSERT_EQ(bytes.size(), 16040);
    EXPECT_EQ(bytes.mid(3333, 40), sha1_hex_of_string("secret").toLatin1());
    for (int i = 0; i < bytes.size(); ++i) {
        if (i >= 3333 && i < 3373)
            continue;
        // The cast matters because plain char may be signed, which would turn bytes above 127 into
        // negative numbers.
        const int b = static_cast<unsigned char>(bytes[i]);
        ASSERT_TRUE(b >= 69 && b <= 99) << "byte " << i << " is " << b;
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    // The mask removes the file type bits and keeps the permissions, which must be read and write
    // for the owner and nothing for others.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    QString hash;
    read_lock_hash(hash);
    EXPECT_EQ(hash, sha1_hex_of_string("secret"));

    // A new password replaces the file; nothing else is left in the folder.
    ASSERT_EQ(settings::write_lock_file(test_support::password("other")), LockWrite::Written);
    EXPECT_TRUE(settings::lock_password_matches(test_support::password("other")));
    EXPECT_FALSE(settings::lock_password_matches(test_support::password("secret")));
    // Hidden files are listed too, so a leftover temporary file whose name begins with a dot would
    // also be found.
    const QStringList left = QDir(env.config_dir()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{"raisepo.unf"});
    // The part before offset 3333 holds no hash, so the changed password cannot explain a
    // difference here.
    EXPECT_NE(ScratchDir::read(name).left(3333), bytes.left(3333)) << "fresh filler each time";
}

TEST_F(AppLockTest, UnreadableLockFileMatchesNoPassword)
{
    const QString name = lock_file_name();
    // Starts with a value, so an empty result proves that read_lock_hash clears its argument when
    // there is no file.
    QString hash = "x";
    read_lock_hash(hash);
    EXPECT_TRUE(hash.isEmpty()) << "missing";
    // An empty hash must not count as the hash of an empty password, or a missing file would open
    // the lock.
    EXPECT_FALSE(settings::lock_password_matches(test_support::password("")));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 3350 bytes reach only 17 characters into the 40 of the hash, so the file exists but holds no
    // complete one.
    f.write(QByteArray(3350, 'P'));
    f.close();
    read_lock_hash(hash);
    EXPECT_TRUE(hash.isEmpty()) << "too short for the signature";
    EXPECT_FALSE(settings::lock_password_matches(test_support::password("")));
    // Deleting reports whether a file was removed: true for the short file, false once nothing is
    // there.
    EXPECT_TRUE(delete_lock_file());
    EXPECT_FALSE(lock_file_exists());
    EXPECT_FALSE(delete_lock_file());
}

TEST_F(AppLockTest, FailedWritesKeepWhatWasThere)
{
    // The configuration folder's place is taken by a file: nothing can be made.
    ScratchDir other;
    const QString blocked = other.write("blocked", "x");
    const QByteArray saved = qgetenv("MORVANE_CONFIG_DIR");
    qputenv("MORVANE_CONFIG_DIR", (blocked + "/cfg").toUtf8());
    EXPECT_EQ(settings::write_lock_file(test_support::password("pw")), LockWrite::CannotCreate);
    // Put back at once, because lock_file_name() below must point into the fixture's own folder
    // again.
    qputenv("MORVANE_CONFIG_DIR", saved);

    // The lock file's name is a folder: the new file cannot take its place.
    ASSERT_TRUE(QDir().mkpath(lock_file_name() + "/inside"));
    // The folder can be written to this time, so the failure comes only when the new file should
    // take the name. That gives a different result from the case above.
    EXPECT_EQ(settings::write_lock_file(test_support::password("pw")), LockWrite::CannotFinish);
    EXPECT_TRUE(QFileInfo(lock_file_name()).isDir());
    EXPECT_EQ(QDir(env.config_dir()).entryList(QDir::Files | QDir::Hidden), QStringList{})
        << "the temporary file is gone";

    EXPECT_EQ(settings::lock_write_warning(LockWrite::CannotCreate),
              "Could not create the application lock password file.");
    EXPECT_EQ(settings::lock_write_warning(LockWrite::CannotFinish),
              "Could not Free the application lock password file.");
}

TEST_F(AppLockTest, SettingThePassword)
{
    struct Case {
        const char *what;
        bool lock_on;
        QString ed1, ed2;
        bool visible;
        platform::Answer offer;
        QStringList boxes;
        bool file;
        bool checked_after;
    };
    const Case cases[] = {
        {"blank", false, "", "", false, platform::Answer::No,
         {"Can not use blank password !\rPassword was not set."}, false, false},
        {"retype differs", false, "abc", "abd", false, platform::Answer::No,
         {"The password entered does not match the retyped password!\rPassword was not set."},
         false, false},
        {"visible entry skips the retype", true, "abc", "", true, platform::Answer::No, {kSet},
         true, true},
        {"lock on", true, "abc", "abc", false, platform::Answer::No, {kSet}, true, true},
        {"lock off, offer taken", false, "abc", "abc", false, platform::Answer::Yes,
         {kSet, kOffer}, true, true},
        {"lock off, offer declined", false, "abc", "abc", false, platform::Answer::No,
         {kSet, kOffer}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        delete_lock_file();
        prompts.clear();
        Toptions_frm &w = open(c.lock_on);
        control<QPushButton>(&w, "enable_pass_change_btn")->click();
        if (c.visible)
            control<QCheckBox>(&w, "visible_entry")->click();
        control<QLineEdit>(&w, "ed1")->setText(c.ed1);
        control<QLineEdit>(&w, "ed2")->setText(c.ed2);
        // Only the rows that succeed bring up questions. With the lock already on, only the first
        // answer is needed, since the offer to enable the lock is not made.
        if (c.file) {
            prompts.push_answer(platform::Answer::Ok);  // "... has been set."
            prompts.push_answer(c.offer);
        }
        control<QPushButton>(&w, "set_new_password")->click();
        EXPECT_EQ(prompts.box_texts(), c.boxes);
        EXPECT_EQ(lock_file_exists(), c.file);
        EXPECT_EQ(control<QCheckBox>(&w, "cb_application_lock")->isChecked(), c.checked_after);
        if (c.file) {
            EXPECT_TRUE(settings::lock_password_matches(test_support::password(c.ed1)));
            // isHidden() is used because the window is never shown in this test: isVisible() would
            // be false for every control, whatever the page had done.
            EXPECT_TRUE(control<QGroupBox>(&w, "gb_passwords")->isHidden());
            EXPECT_FALSE(control<QPushButton>(&w, "enable_pass_change_btn")->isHidden());
            EXPECT_TRUE(control<QLineEdit>(&w, "ed1")->text().isEmpty()) << "the typed password is not kept";
        } else {
            // After a refusal the password group stays open for another try.
            EXPECT_FALSE(control<QGroupBox>(&w, "gb_passwords")->isHidden());
        }
    }
}

TEST_F(AppLockTest, CloseQueryMatrix)
{
    // Right is a file made from "pw", the password some rows type; Other is made from "old", so
    // "pw" does not match it.
    enum File { None, Right, Other };
    struct Case {
        const char *what;
        bool checked;
        File file;
        bool group_open;
        QString ed1;
        std::optional<platform::Answer> answer;  // the question, when asked
        bool closes;
        bool checked_after;
        bool file_after;
    };
    using A = platform::Answer;
    // An open group with an empty field counts as no change, so the file stays. In the last row
    // "pw" is typed against a file made from "old": the question is asked, and No closes the
    // window, clears the box and deletes the file.
    const Case cases[] = {
        {"off, no file", false, None, true, "", {}, true, false, false},
        {"off, file goes", false, Right, false, "", {}, true, false, false},
        {"on, file, group closed", true, Right, false, "", {}, true, true, true},
        {"on, group open with its password", true, Right, true, "pw", {}, true, true, true},
        {"on, group open and empty keeps the file", true, Right, true, "", {}, true, true, true},
        {"on, no file, go back", true, None, false, "", A::Yes, false, true, false},
        {"on, no file, give up", true, None, false, "", A::No, true, false, false},
        {"on, group open with another password, go back", true, Other, true, "pw", A::Yes, false,
         true, true},
        {"on, group open with another password, give up", true, Other, true, "pw", A::No, true,
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        delete_lock_file();
        if (c.file != None) {
            ASSERT_EQ(settings::write_lock_file(test_support::password(c.file == Right ? "pw" : "old")), LockWrite::Written);
        }
        prompts.clear();
        Toptions_frm &w = open(false);
        control<QCheckBox>(&w, "cb_application_lock")->setChecked(c.checked);
        control<QGroupBox>(&w, "gb_passwords")->setVisible(c.group_open);
        control<QLineEdit>(&w, "ed1")->setText(c.ed1);
        if (c.answer)
            prompts.push_answer(*c.answer);
        // The window has to be visible first, since the test tells a close from a refusal by
        // whether it is still visible afterwards.
        w.show();
        w.close();
        EXPECT_EQ(!w.isVisible(), c.closes);
        EXPECT_EQ(prompts.box_texts(), c.answer ? QStringList{kNotSet} : QStringList{});
        EXPECT_EQ(control<QCheckBox>(&w, "cb_application_lock")->isChecked(), c.checked_after);
        EXPECT_EQ(lock_file_exists(), c.file_after);
        if (c.closes) {
            EXPECT_EQ(program.get(&settings::MainSettings::app_lock), c.checked_after);
        }
        // Destroys this window before the next row deletes or replaces the lock file.
        window.reset();
    }
}

TEST_F(AppLockTest, SwitchingOffStoresTheSwitchAtOnce)
{
    // The lock is first stored as on, so a false read at the end has to come from the close and
    // not from a value that was never there.
    settings::MainSettings s;
    main_registry(false, s);
    s.app_lock = true;
    save_main_registry(s);
    ASSERT_EQ(settings::write_lock_file(test_support::password("pw")), LockWrite::Written);
    Toptions_frm &w = open(true);
    control<QCheckBox>(&w, "cb_application_lock")->setChecked(false);
    w.close();
    EXPECT_FALSE(lock_file_exists());
    // The window still exists at this point, so the switch must have been stored by the close
    // itself, not by the window's destruction.
    EXPECT_FALSE(stored_lock()) << "no later start may find the lock on without its file";
}

TEST_F(AppLockTest, PromptWindow)
{
    ASSERT_EQ(settings::write_lock_file(test_support::password("right")), LockWrite::Written);
    struct Case {
        const char *what;
        std::function<void(Tset_super_pass_frm &)> act;
        int result;
    };
    const Case cases[] = {
        {"right password and Enter",
         [](Tset_super_pass_frm &p) {
             QTest::keyClicks(control<QLineEdit>(&p, "ed1"), "right");
             QTest::keyClick(control<QLineEdit>(&p, "ed1"), Qt::Key_Return);
         },
         111},
        {"wrong password and the button",
         [](Tset_super_pass_frm &p) {
             QTest::keyClicks(control<QLineEdit>(&p, "ed1"), "wrong");
             check_password_btn(p)->click();
         },
         7},
        {"Escape", [](Tset_super_pass_frm &p) { QTest::keyClick(control<QLineEdit>(&p, "ed1"), Qt::Key_Escape); }, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tset_super_pass_frm prompt;
        EXPECT_EQ(prompt.windowTitle(), "Supervisor Password");
        EXPECT_EQ(control<QLineEdit>(&prompt, "ed1")->maxLength(), 16);
        EXPECT_EQ(control<QLineEdit>(&prompt, "ed1")->echoMode(), QLineEdit::Password);
        cb_show_pass(prompt)->click();
        EXPECT_EQ(control<QLineEdit>(&prompt, "ed1")->echoMode(), QLineEdit::Normal);
        cb_show_pass(prompt)->click();
        EXPECT_EQ(control<QLineEdit>(&prompt, "ed1")->echoMode(), QLineEdit::Password);
        // exec() blocks in its own event loop, so the action is queued beforehand and runs once
        // that loop starts. Each action ends the dialog with its own result: 111 for the right
        // password, 7 for a wrong one, 2 for Escape.
        QTimer::singleShot(0, &prompt, [&] { c.act(prompt); });
        EXPECT_EQ(prompt.exec(), c.result);
        // The typed password must be gone from the field however the prompt ended.
        EXPECT_TRUE(control<QLineEdit>(&prompt, "ed1")->text().isEmpty());
    }

    // The prompter's path: a typed reply is checked against the file.
    prompts.push_reply(QString("right"));
    EXPECT_TRUE(settings::ask_lock_password(nullptr));
    prompts.push_reply(QString("wrong"));
    EXPECT_FALSE(settings::ask_lock_password(nullptr));
    EXPECT_FALSE(settings::ask_lock_password(nullptr)) << "no reply is Escape";
    // The request that found no reply is recorded as well, which makes three.
    ASSERT_EQ(prompts.asked().size(), 3u);
    EXPECT_EQ(prompts.asked()[0].kind, "lock_password");
}

}  // namespace
