/*
 * Table-driven checks of small helpers without state: file kinds by extension, numbers to and from
 * text, path and mask handling, and two arithmetic functions. Each test runs its rows through one
 * function or one family and names the failing input. Many rows sit at a limit, such as the ends
 * of the 64-bit range, a missing dot or a zero divisor, since that is where these helpers have
 * rules of their own.
 */
#include "utilities/some_utility_functions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

struct KindCase {
    const char *ext;
    bool web, text, sound, multimedia, image, picture;
};

// Two kinds contain another: sound files are also multimedia, and pictures are also images, while
// .cur and .ani are images but not pictures. The extension is compared as a whole with its dot,
// ignoring ASCII case.
const KindCase kind_cases[] = {
    // ext        web    text   sound  multi  image  picture
    {".txt", false, true, false, false, false, false},
    {".TXT", false, true, false, false, false, false},
    {".cpp", false, true, false, false, false, false},
    {".c", false, true, false, false, false, false},
    {".mp3", false, false, true, true, false, false},
    {".Mid", false, false, true, true, false, false},
    {".avi", false, false, false, true, false, false},
    {".mpeg", false, false, false, true, false, false},
    {".cur", false, false, false, false, true, false},
    {".ani", false, false, false, false, true, false},
    {".JPG", false, false, false, false, true, true},
    {".jpeg", false, false, false, false, true, true},
    {".gif", false, false, false, false, true, true},
    {".ico", false, false, false, false, true, true},
    {".html", true, false, false, false, false, false},
    {".swf", true, false, false, false, false, false},
    {"jpg", false, false, false, false, false, false},   // no dot
    {"", false, false, false, false, false, false},
    {".", false, false, false, false, false, false},
    {".mvn", false, false, false, false, false, false},
    {".jpg ", false, false, false, false, false, false},  // exact match only
    {".htm.bak", false, false, false, false, false, false},
};

TEST(FileKinds, PredicatesFollowTheExtensionLists)
{
    // All six predicates run on each row, so an extension that slips into a second list fails too.
    for (const KindCase &c : kind_cases) {
        const QString ext = QString::fromLatin1(c.ext);
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(is_web_file(ext), c.web);
        EXPECT_EQ(is_text_file(ext), c.text);
        EXPECT_EQ(is_sound_file(ext), c.sound);
        EXPECT_EQ(is_multimedia_file(ext), c.multimedia);
        EXPECT_EQ(is_image_file(ext), c.image);
        EXPECT_EQ(is_picture_file(ext), c.picture);
    }
}

TEST(FileKinds, OnlyAsciiLettersAreFolded)
{
    // A capital dotted I lower-cases to "i" under Unicode rules; it must not
    // turn some other text into a known extension.
    EXPECT_FALSE(is_text_file(QStringLiteral(".\u0130ni")));  // dotted capital I
    // Letters outside A to Z and a to z come back unchanged, here an accented E in either case.
    EXPECT_EQ(utilities::ascii_lower(QStringLiteral("AbZ\u00C9")), QStringLiteral("abz\u00C9"));
    EXPECT_EQ(utilities::ascii_upper(QStringLiteral("abz\u00E9")), QStringLiteral("ABZ\u00E9"));
}

TEST(NumberTexts, IntToStrThousands)
{
    // The sign must not count as a digit, or -999 would become "-,999". INT64_MIN has no positive
    // counterpart in 64 bits, so it cannot simply be negated and formatted.
    const struct {
        qint64 value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {5, "5"},
        {999, "999"},
        {1000, "1,000"},
        {1234, "1,234"},
        {-5, "-5"},
        {-999, "-999"},
        {-1000, "-1,000"},
        {-1234, "-1,234"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {107374182400, "107,374,182,400"},
        {INT64_MAX, "9,223,372,036,854,775,807"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(int_to_str_thousands(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(NumberTexts, StrToInt64Digits)
{
    // Characters that are not digits are skipped, so "1,234,567" reads as 1234567. A value above
    // 2147483647 gives 0 although the result type is 64 bits wide, and so does one too long for
    // any integer. Leading zeros do not count towards that limit.
    const struct {
        const char *text;
        qint64 value;
    } cases[] = {
        {"", 0},
        {"-", 0},
        {"abc", 0},
        {"1,234,567", 1234567},
        {"-12 KB", -12},
        {"12-3", 123},           // a later minus is skipped
        {" -5", 5},              // the minus counts only as the first character
        {"2,147,483,647", 2147483647},
        {"2,147,483,648", 0},    // above the 32-bit range
        {"3,000,000,000", 0},
        {"-2147483647", -2147483647},
        {"99999999999999999999999", 0},
        {"000000000000042", 42},
        {"\u0661\u0662", 0},     // only ASCII digits count
    };
    for (const auto &c : cases)
        EXPECT_EQ(str_to_int64_digits(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(NumberTexts, RoundTripOfThousands)
{
    // Kept within plus and minus 2147483647: the formatter handles the full 64-bit range, but the
    // parser returns 0 for larger values.
    for (qint64 v : {qint64(0), qint64(7), qint64(-7), qint64(65536), qint64(-2147483647),
                     qint64(2147483647)})
        EXPECT_EQ(str_to_int64_digits(int_to_str_thousands(v)), v);
}

TEST(Paths, NameFromPath)
{
    // The name is what follows the last slash. When nothing follows, or just a colon, the fixed
    // text "enter_name" is returned, so the result is not empty in these cases.
    const struct {
        const char *path;
        const char *name;
    } cases[] = {
        {"/home/user/Pictures", "Pictures"},
        {"/home", "home"},
        {"/", "enter_name"},
        {"", "enter_name"},
        {"/home/user/", "enter_name"},  // callers drop the trailing "/"
        {"/mnt/:", "enter_name"},
        {"plain", "plain"},
        {"/a b/c d.txt", "c d.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(name_from_path(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(Paths, ExtractFileExt)
{
    // Only a dot after the last slash counts, so "/a.d/b" has no extension. The result keeps its
    // dot and its case, and a name that starts with its one dot is all extension.
    const struct {
        const char *path;
        const char *ext;
    } cases[] = {
        {"/a/b.txt", ".txt"},   {"/a/b.tar.GZ", ".GZ"}, {"/a.d/b", ""},
        {"/a/.bashrc", ".bashrc"}, {"name.", "."},      {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utilities::extract_file_ext(QString::fromUtf8(c.path)), QString::fromUtf8(c.ext))
            << c.path;
}

TEST(Paths, MaskMatches)
{
    // A mask has to cover the whole name, and letter case is ignored. "*b*b" needs a second try:
    // if each star stops at the nearest b, "abxb" is used up and "yb" is left over, so the last
    // star must stretch to the final b.
    const struct {
        const char *mask;
        const char *name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},   // every name, also without a dot
        {"*.*", ".hidden", true},
        {"*", "x.y", true},
        {"*.txt", "a.TXT", true},
        {"*.txt", "a.txt.bak", false},
        {"~@~*", "~@~!1A2B.tmp", true},
        {"~@~*", "x~@~", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*b*b", "abxbyb", true},
        {"[ab]", "a", false},      // brackets are plain characters
        {"[ab]", "[AB]", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utilities::mask_matches(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)),
                  c.match)
            << c.mask << " " << c.name;
}

TEST(Arithmetic, PercentOf)
{
    // The whole comes first and the part second: 50 of 200 is 25. A whole of zero gives 0 in place
    // of a division by zero.
    EXPECT_EQ(percent_of(0, 50), 0.0);
    EXPECT_EQ(percent_of(200, 50), 25.0);
    EXPECT_EQ(percent_of(50, 0), 0.0);
    EXPECT_DOUBLE_EQ(percent_of(-200, 50), -25.0);
}

TEST(Arithmetic, TruncOfMax)
{
    // The larger value is cut towards zero, not rounded: -0.9 gives 0, and 5e9 + 0.75 gives
    // 5000000000. Values outside the 64-bit range are held at its ends, because converting such a
    // double directly is undefined in C++.
    const struct {
        double a, b;
        qint64 result;
    } cases[] = {
        {2.9, -7.5, 2},
        {-1.5, -2.5, -1},
        {3.0, 3.0, 3},
        {-0.9, -5.0, 0},
        {1e30, 0, INT64_MAX},
        {-1e30, -2e30, INT64_MIN},
        {5e9 + 0.75, 1, 5000000000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trunc_of_max(c.a, c.b), c.result) << c.a << " " << c.b;
}

}  // namespace
