// The read-only rule the windows ask before they change a file.

#include "settings/read_only_rule.h"

#include "platform/prompter.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

namespace {

using test_support::ScratchDir;

// Gives the permission bits with the set-id and sticky bits, without the file type. A failed stat
// gives 0, so a missing file looks the same as one of mode 0.
mode_t mode_of(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// ASSERT_EQ leaves just this helper, so after a failed chmod the calling test is marked as failed
// but goes on.
void set_mode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

class ReadOnlyRule : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST_F(ReadOnlyRule, AsksOnlyForReadOnlyFilesWhenTheOptionSaysSo)
{
    // A mode of 0 marks a file that is not created. The "yes" row goes from 0440 to 0640: the rule
    // adds the owner's write bit and must leave the group without one.
    const struct {
        const char *name;
        mode_t mode;
        bool option;
        platform::Answer answer;
        bool result;
        bool asked;
        mode_t mode_after;
    } cases[] = {
        {"writable", 0640, true, platform::Answer::No, true, false, 0640},
        {"yes", 0440, true, platform::Answer::Yes, true, true, 0640},
        {"no", 0440, true, platform::Answer::No, false, true, 0440},
        {"silent", 0440, false, platform::Answer::No, true, false, 0640},
        {"missing", 0, true, platform::Answer::No, true, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.mode ? dir.write(c.name, "data") : dir.file(c.name);
        // An explicit chmod is not filtered by the umask, so the starting mode is exact whatever
        // the environment.
        if (c.mode)
            set_mode(path, c.mode);
        platform::ScriptedPrompter prompter;
        prompter.push_answer(c.answer);
        EXPECT_EQ(settings::read_only_rule(prompter, path, c.option), c.result);
        // Skipped for the missing file, which has no mode to compare.
        if (c.mode)
            EXPECT_EQ(mode_of(path), c.mode_after);
        // The size is checked before front() is used, since front() on an empty list is undefined.
        ASSERT_EQ(prompter.asked().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const auto &q = prompter.asked().front();
            EXPECT_EQ(q.box, platform::BoxKind::Confirmation);
            EXPECT_EQ(q.buttons, platform::Buttons::YesNo);
            EXPECT_EQ(q.text, "File :" + path + " is marked as read only.\rDo you want to proceed?");
        }
    }
}

// The injected reader reports read only and the injected clearer fails, so even a Yes must end in
// a refusal.
TEST_F(ReadOnlyRule, ABitThatStaysRefusesTheChange)
{
    platform::ScriptedPrompter prompter;
    prompter.push_answer(platform::Answer::Yes);
    QStringList cleared;
    const auto read_only = [](const QString &, bool *ro) {
        *ro = true;
        return true;
    };
    // Records the path before failing, so the test can tell a failed attempt from no attempt.
    const auto stays = [&](const QString &p) {
        cleared << p;
        return false;
    };
    EXPECT_FALSE(settings::read_only_rule(prompter, "/x/a.txt", true, read_only, stays));
    EXPECT_EQ(cleared, QStringList{"/x/a.txt"});
    EXPECT_EQ(prompter.box_texts(), QStringList{"File :/x/a.txt is marked as read only.\rDo you want to proceed?"});
}

}  // namespace
