#include "platform/status_text.h"

#include <gtest/gtest.h>

#include <QString>

// A failure keeps its text through the Qt side whole, whatever the
// characters of the path in it; a failure without text is still a failure
// (a caller that has shown its own box says so that way).
TEST(StatusText, AFailureKeepsItsTextAndStaysAFailure)
{
    const QString texts[] = {
        QStringLiteral("/home/me/Report.txt could not be written: No space left on device"),
        QStringLiteral("/home/jos\u00e9/\u65e5\u672c/\u00fcber.mvn belongs to another user."),
        QString(),
    };
    for (const QString &text : texts) {
        const platform::Status failed = platform::failure(text);
        EXPECT_FALSE(failed.ok()) << failed.error();
        EXPECT_EQ(platform::reason(failed), text);
        const platform::Result<QString> result{QString(), failed};
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(platform::reason(result), text);
    }
    const platform::Status done;
    EXPECT_TRUE(done.ok());
    EXPECT_TRUE(platform::reason(done).isEmpty());
}

// Of steps that all run, the last failure is the one kept; a later success
// does not undo it.
TEST(StatusText, KeepFailureKeepsTheLastFailure)
{
    platform::Status kept;
    platform::keep_failure(kept, {});
    EXPECT_TRUE(kept.ok());
    platform::keep_failure(kept, platform::Status::failure("first"));
    platform::keep_failure(kept, platform::Status::failure("second"));
    platform::keep_failure(kept, {});
    EXPECT_FALSE(kept.ok());
    EXPECT_EQ(kept.error(), "second");
}
