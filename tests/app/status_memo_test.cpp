/*
 * Checks how status text becomes log rows and how much text the memo may hold. A result line is
 * sorted by its first letter, while memo text is walked through and closed into a row at each #
 * mark. Appending and the capacity check follow one rule, in which a line break counts once the
 * memo has text.
 */
#include "app/status_memo.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using app::LogRow;

// The first letter picks the status and is cut from the text: O gives OK, E gives ERROR and W
// gives WARNING. Another letter, a lower case one or an empty line gives no row, but a lone O
// still gives a row with empty text.
TEST(ResultLine, Rows)
{
    struct {
        const char *line;
        std::optional<LogRow> row;
    } rows[] = {
        {"O<a.txt> Encrypted to: <a.txt.mvn>", LogRow{"<a.txt> Encrypted to: <a.txt.mvn>", "OK"}},
        {"Ea.txt Error. Could not open file. Code (-1)", LogRow{"a.txt Error. Could not open file. Code (-1)", "ERROR"}},
        {"Wa.txt Warning. Could finalize. Code (1)", LogRow{"a.txt Warning. Could finalize. Code (1)", "WARNING"}},
        {"O", LogRow{"", "OK"}},
        {"SCompressed.", std::nullopt},
        {"o lower case", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.line);
        const auto got = app::result_line_row(QString::fromLatin1(r.line));
        ASSERT_EQ(got.has_value(), r.row.has_value());
        if (got) {
            EXPECT_EQ(*got, *r.row);
        }
    }
}

// A line break does not end an entry, so the second and third lines join into secondthird without
// a space. The status column stays empty in these rows.
TEST(StatusMemo, EntriesBecomeRows)
{
    struct {
        const char *what;
        const char *text;
        QList<LogRow> rows;
    } cases[] = {
        {"an entry, then one over two lines", "first#\nsecond\nthird#", {{"first", ""}, {"secondthird", ""}}},
        {"text after the last mark makes no row", "a#b", {{"a", ""}}},
        {"carriage returns dropped", "a\r\nb#\r\n", {{"ab", ""}}},
        {"empty entries count", "##", {{"", ""}, {"", ""}}},
        {"empty memo", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::status_memo_rows(QString::fromLatin1(c.text)), c.rows);
    }
}

TEST(StatusMemo, StopEndsTheWalk)
{
    // The first four questions are answered with no, which lets a#b# through, and the fifth ends
    // the walk before c can become a row. Rows finished by then are kept.
    int asked = 0;
    const auto rows = app::status_memo_rows(QStringLiteral("a#b#c#"), [&] { return ++asked > 4; });
    EXPECT_EQ(rows, (QList<LogRow>{{"a", ""}, {"b", ""}}));
}

TEST(StatusMemo, StepCountsWalkedCharacters)
{
    QList<qsizetype> steps;
    app::status_memo_rows(QStringLiteral("ab#\nc"), {}, [&](qsizetype n) { steps << n; });
    // The letters and the break report their positions 1, 2, 4 and 5. The mark at 3 makes no
    // report of its own, but the next number includes it.
    EXPECT_EQ(steps, (QList<qsizetype>{1, 2, 4, 5}));
}

TEST(StatusMemo, HugeThreshold)
{
    EXPECT_FALSE(app::status_memo_is_huge(20000));
    EXPECT_TRUE(app::status_memo_is_huge(20001));
}

// Lines appended together end as they would one by one: a line that does not
// fit empties the memo and is dropped.
TEST(StatusMemo, LinesAppendedTogether)
{
    // The clear flag says that the old text must go before the kept lines are added. In the fourth
    // row fghij empties the memo and is dropped, so k meets an empty memo and stays. A line of 11
    // characters does not fit even an empty memo of 10, yet ab after it does.
    struct Case {
        const char *name;
        qsizetype current;
        QStringList lines;
        bool clear;
        QStringList kept;
    } cases[] = {
        {"all fit", 0, {"abc", "de"}, false, {"abc", "de"}},
        {"after text", 4, {"abc"}, false, {"abc"}},                    // 4 + break + 3 = 8
        {"the memo is full", 6, {"abcd"}, true, {}},                   // 6 + break + 4 > 10
        {"full in the middle", 0, {"abcde", "fghij", "k"}, true, {"k"}},  // 5 + break + 5 > 10
        {"a line too long", 0, {"0123456789x", "ab"}, true, {"ab"}},
        {"nothing", 3, {}, false, {}},
    };
    for (const Case &c : cases) {
        const app::MemoAppend a = app::status_memo_append(c.current, c.lines, 10);
        EXPECT_EQ(a.clear, c.clear) << c.name;
        EXPECT_EQ(a.lines, c.kept) << c.name;
    }
}

TEST(StatusMemo, CapacityCountsTheLineBreak)
{
    // An empty memo needs no break, so 10 characters fill it exactly. With 5 characters there, the
    // break takes one more: 5 + 1 + 4 = 10 fits, and 5 + 1 + 5 = 11 does not.
    EXPECT_TRUE(app::status_memo_fits(0, 10, 10));
    EXPECT_FALSE(app::status_memo_fits(0, 11, 10));
    EXPECT_TRUE(app::status_memo_fits(5, 4, 10));   // 5 + break + 4
    EXPECT_FALSE(app::status_memo_fits(5, 5, 10));
}

}  // namespace
