// The read-only rule the windows ask before they change a file.

#include "settings/read_only_rule.h"

#include "platform/prompter.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using test_support::ScratchDir;

// A path with no file behind it has no permission bits, so this gives false there, which is what
// the "missing" row expects in writable_after.
bool writable(const QString &path)
{
    return QFile::permissions(path) & QFile::WriteOwner;
}

class ReadOnlyRule : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST_F(ReadOnlyRule, AsksOnlyForReadOnlyFilesWhenTheOptionSaysSo)
{
    // The "silent" row has the option off: no question comes, yet the rule still returns true and
    // leaves the file writable. In the "no" row the refusal must leave the file as it was.
    const struct {
        const char *name;
        bool exists;
        bool writable;
        bool option;
        platform::Answer answer;
        bool result;
        bool asked;
        bool writable_after;
    } cases[] = {
        {"writable", true, true, true, platform::Answer::No, true, false, true},
        {"yes", true, false, true, platform::Answer::Yes, true, true, true},
        {"no", true, false, true, platform::Answer::No, false, true, false},
        {"silent", true, false, false, platform::Answer::No, true, false, true},
        {"missing", false, false, true, platform::Answer::No, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.exists ? dir.write(c.name, "data") : dir.file(c.name);
        // The file has to be written first, because its content goes in before the write bit is
        // taken away.
        if (c.exists && !c.writable) {
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        }
        platform::ScriptedPrompter prompter;
        // The answer is queued even in rows that expect no question. In "writable" it is No, so a
        // needless question would also turn the result to false.
        prompter.push_answer(c.answer);
        EXPECT_EQ(settings::read_only_rule(prompter, path, c.option), c.result);
        EXPECT_EQ(writable(path), c.writable_after);
        // This is an ASSERT because front() below must not run on an empty list; a failure here
        // also skips the remaining rows.
        ASSERT_EQ(prompter.asked().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const auto &q = prompter.asked().front();
            EXPECT_EQ(q.box, platform::BoxKind::Confirmation);
            EXPECT_EQ(q.buttons, platform::Buttons::YesNo);
            EXPECT_EQ(q.text, "File :" + path + " is marked as read only.\rDo you want to proceed?");
        }
    }
}

// Both file operations are replaced by lambdas, so "/x/a.txt" need not exist and a write bit that
// cannot be cleared is simulated without special rights.
TEST_F(ReadOnlyRule, ABitThatStaysRefusesTheChange)
{
    platform::ScriptedPrompter prompter;
    prompter.push_answer(platform::Answer::Yes);
    QStringList cleared;
    const auto read_only = [](const QString &, bool *ro) {
        *ro = true;
        return true;
    };
    const auto stays = [&](const QString &p) {
        cleared << p;
        return false;
    };
    EXPECT_FALSE(settings::read_only_rule(prompter, "/x/a.txt", true, read_only, stays));
    // Comparing the whole list checks that the clearing was tried exactly once, after the Yes.
    EXPECT_EQ(cleared, QStringList{"/x/a.txt"});
    EXPECT_EQ(prompter.box_texts(), QStringList{"File :/x/a.txt is marked as read only.\rDo you want to proceed?"});
}

}  // namespace
