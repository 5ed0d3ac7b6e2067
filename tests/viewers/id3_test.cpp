/*
 * Checks reading, building and writing of the 128-byte ID3 record at the end of a file, and the
 * form that shows and edits it. Two tables drive the plain functions: bytes go into a scratch
 * file, are read or overwritten, and the result is compared with the row. The form tests load a
 * file through load_fields, act on the controls by name, and then look at the controls, the
 * prompter's recorded texts and the file on disk. The third argument of load_fields decides
 * between editing and read-only display, and the same form is loaded more than once to show that
 * nothing lingers.
 */
#include "platform/prompter.h"
#include "support/controls.h"
#include "support/test_dirs.h"
#include "viewers/id3_set_form.h"
#include "viewers/id3_tag.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <vector>

namespace {

using test_support::ScratchDir;

// A tag record with the given raw fields, as bytes.
QByteArray raw_tag(const QByteArray &title, unsigned char genre, const QByteArray &year = "1999")
{
    // The record starts as 128 blanks, so the fields not set here read as empty. Each replacement
    // takes out as many bytes as it puts in, which keeps the size at 128. A title may have up to
    // 30 bytes, at offsets 3 to 32; a longer one would run into the artist.
    QByteArray r(128, ' ');
    r.replace(0, 3, "TAG");
    r.replace(3, title.size(), title);
    r.replace(93, year.size(), year);
    r[127] = char(genre);
    return r;
}

// ok is the expected return value and found tells whether a tag was recognised. A file long enough
// but without a tag is therefore ok and not found. When ok is false the remaining members are not
// looked at.
struct ReadCase {
    const char *name;
    QByteArray bytes;
    bool ok;
    bool found;
    QString title;
    QString genre;
};

class Id3Read : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Id3Read, ReadsTheLast128Bytes)
{
    const ReadCase &c = GetParam();
    ScratchDir dir;
    const QString file = dir.write("song.mp3", c.bytes);
    // The assertion inside the lambda leaves just the lambda, so a failure for the file does not
    // keep the bytes in memory from being checked. The trace names the way that failed.
    auto expect_case = [&](const char *way, bool ok, const Id3Fields &f) {
        SCOPED_TRACE(way);
        ASSERT_EQ(ok, c.ok);
        if (!c.ok)
            return;
        EXPECT_EQ(f.found, c.found);
        EXPECT_EQ(f.title, c.title);
        EXPECT_EQ(f.genre, c.genre);
        if (!c.found) {
            for (const QString &t : {f.artist, f.album, f.year, f.comment})
                EXPECT_EQ(t, QStringLiteral("Wrong or no ID3 tag information"));
        }
    };
    Id3Fields from_file;
    // The fields are passed by reference, so the lambda sees them filled whichever argument is
    // evaluated first.
    expect_case("file", read_id3_tag(file, from_file), from_file);
    // The same bytes in memory, in a buffer exactly their size.
    std::vector<char> exact(c.bytes.begin(), c.bytes.end());
    Id3Fields from_memory;
    expect_case("memory", parse_id3_tag(exact.data(), exact.size(), from_memory), from_memory);
}

const QString kNoTag = QStringLiteral("Wrong or no ID3 tag information");

// The names run from number 0 to 147, so 147 still gives Synthpop while 148, 200 and 255 are shown
// as digits. The 1000 bytes before one record show that it is looked for from the end of the file,
// and the row of 127 bytes is one too short to hold a record.
INSTANTIATE_TEST_SUITE_P(
    Cases, Id3Read,
    ::testing::Values(
        ReadCase{"short", QByteArray(127, 'x'), false, false, {}, {}},
        ReadCase{"no_tag", QByteArray(300, 'x'), true, false, kNoTag, kNoTag},
        ReadCase{"audio_then_tag", QByteArray(1000, '\x55') + raw_tag("Song", 17), true, true, "Song", "Rock"},
        ReadCase{"blanks_and_nuls_trimmed", raw_tag(QByteArray("\t\x01 Night  ") + QByteArray(6, '\0'), 0), true,
                 true, "Night", "Blues"},
        ReadCase{"all_blank_title", raw_tag(QByteArray(30, ' '), 144), true, true, "", "Trash Metal"},
        ReadCase{"last_genre", raw_tag("x", 147), true, true, "x", "Synthpop"},
        ReadCase{"unknown_genre_shows_number", raw_tag("x", 200), true, true, "x", "200"},
        ReadCase{"no_genre", raw_tag("x", 255), true, true, "x", "255"},
        ReadCase{"latin1_text", raw_tag("Caf\xe9", 148), true, true, QStringLiteral("Caf\u00e9"), "148"}),
    [](const auto &info) { return std::string(info.param.name); });

// A refused write has growth 0 as well, so ok is what separates it from a tag overwritten in
// place.
struct WriteCase {
    const char *name;
    QByteArray before;
    bool ok;
    qint64 growth;  // bytes the file gains
};

class Id3Write : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Id3Write, OverwritesOrAppends)
{
    const WriteCase &c = GetParam();
    ScratchDir dir;
    const QString file = dir.write("song.mp3", c.before);
    const TID3Record tag = make_id3_record("New", "Artist", "Album", "2024", "Comment", "Jazz");
    ASSERT_EQ(write_id3_tag(tag, file), c.ok);
    const QByteArray after = ScratchDir::read(file);
    EXPECT_EQ(after.size(), c.before.size() + c.growth);
    if (!c.ok) {
        EXPECT_EQ(after, c.before);
        return;
    }
    // The last 128 bytes are the tag in both successful outcomes. With 500 bytes of audio the file
    // ends at 628 bytes, whether an old tag was replaced or a new one appended, and the first 500
    // must be equal.
    EXPECT_EQ(after.left(after.size() - 128), c.before.left(after.size() - 128)) << "the audio is untouched";
    Id3Fields f;
    ASSERT_TRUE(read_id3_tag(file, f));
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.title, "New");
    EXPECT_EQ(f.artist, "Artist");
    EXPECT_EQ(f.album, "Album");
    EXPECT_EQ(f.year, "2024");
    EXPECT_EQ(f.comment, "Comment");
    EXPECT_EQ(f.genre, "Jazz");
}

// A file of exactly 128 bytes is long enough to be examined, but it does not begin with the tag
// mark, so it counts as audio and grows to 256. With 127 bytes the write is refused and the
// content stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, Id3Write,
    ::testing::Values(WriteCase{"existing_tag_keeps_size", QByteArray(500, '\x11') + raw_tag("Old", 3), true, 0},
                      WriteCase{"no_tag_appends_128", QByteArray(500, '\x11'), true, 128},
                      WriteCase{"exactly_128_without_tag", QByteArray(128, '\x11'), true, 128},
                      WriteCase{"short_file_untouched", QByteArray(127, '\x11'), false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Id3Write, MissingFileIsNotCreated)
{
    ScratchDir dir;
    EXPECT_FALSE(write_id3_tag(make_id3_record("a", "", "", "", "", ""), dir.file("none.mp3")));
    EXPECT_FALSE(QFile::exists(dir.file("none.mp3")));
}

TEST(Id3Record, FieldsAreCutPaddedAndLatin1)
{
    // The 40 letters are cut to 30. The artist has 7 characters, of which the last two do not
    // exist in Latin-1 and become question marks, and 23 blanks fill the field to 30. The fields
    // have no terminating zero, so the comparisons give the length.
    const TID3Record r = make_id3_record(QString(40, QLatin1Char('t')), QStringLiteral("Caf\u00e9 \u65e5\u672c"),
                                         "", "20245", "", "Trash Metal");
    EXPECT_EQ(std::memcmp(r.tag, "TAG", 3), 0);
    EXPECT_EQ(QByteArray(r.title, 30), QByteArray(30, 't'));
    EXPECT_EQ(QByteArray(r.artist, 30), QByteArray("Caf\xe9 ??") + QByteArray(23, ' '));
    EXPECT_EQ(QByteArray(r.album, 30), QByteArray(30, ' '));
    EXPECT_EQ(QByteArray(r.year, 4), QByteArray("2024"));
    EXPECT_EQ(r.genre, 144);
    EXPECT_EQ(make_id3_record("", "", "", "", "", "200").genre, 255) << "a number is no genre name";
    EXPECT_EQ(make_id3_record("", "", "", "", "", "").genre, 255);

    // A blank record has genre 0, the number of the first name in the list, whereas a record made
    // with an empty genre gets 255.
    TID3Record blank;
    blank_id3_record(blank);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&blank), 127), QByteArray(127, ' '));
    EXPECT_EQ(blank.genre, 0);
}

TEST(Id3Genres, ListHasItsOwnSpellings)
{
    // The position in this list is the number stored in the file. Inserting or reordering names
    // would change what existing tags show.
    const QStringList &g = id3_genres();
    ASSERT_EQ(g.size(), 148);
    EXPECT_EQ(g.at(0), "Blues");
    EXPECT_EQ(g.at(79), "Hard Rock");
    EXPECT_EQ(g.at(123), "Acapella");
    EXPECT_EQ(g.at(144), "Trash Metal");
    EXPECT_EQ(g.at(146), "Jpop");
}

// The form is declared last and so destroyed first, while the prompter handed to load_fields still
// exists.
class Id3Form : public ::testing::Test {
protected:
    ScratchDir dir;
    platform::ScriptedPrompter prompter;
    Tid3_set_frm form;

    QLineEdit *edit(const char *name) { return control<QLineEdit>(&form, name); }
    QPushButton *save_btn() { return control<QPushButton>(&form, "save_btn"); }
    QComboBox *genre() { return control<QComboBox>(&form, "cb1"); }
};

TEST_F(Id3Form, ShowsWhatTheFileHolds)
{
    // Editing is asked for here, yet a file that cannot be read leaves the fields disabled. The
    // next load must enable them again on the same form.
    form.load_fields(prompter, dir.file("missing.mp3"), true);
    EXPECT_EQ(edit("ed_title")->text(), "Error could not access file.");
    EXPECT_FALSE(edit("ed_title")->isEnabled());
    EXPECT_TRUE(save_btn()->isHidden());

    form.load_fields(prompter, dir.write("plain.mp3", QByteArray(200, 'x')), true);
    EXPECT_EQ(edit("ed_title")->text(), "No id3 tag info.");
    EXPECT_TRUE(edit("ed_title")->isEnabled());

    form.load_fields(prompter, dir.write("tagged.mp3", raw_tag("Song", 144)), false);
    EXPECT_EQ(control<QLabel>(&form, "lbl_fn")->text(), "tagged.mp3");
    EXPECT_EQ(edit("ed_title")->text(), "Song");
    EXPECT_EQ(edit("ed_year")->text(), "1999");
    EXPECT_EQ(genre()->currentText(), "Trash Metal");
    EXPECT_FALSE(edit("ed_title")->isEnabled()) << "read-only beside the player";
    EXPECT_TRUE(save_btn()->isHidden());
}

TEST_F(Id3Form, EditingIsModalAndTheTagBesideThePlayerIsNot)
{
    // Qt applies a change of modality when a window is shown, not while it is visible. Asking for
    // the active modal widget as well as the property proves that the second load took effect.
    const QString file = dir.write("tagged.mp3", raw_tag("Song", 1));
    form.load_fields(prompter, file, true);
    form.show();
    EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), &form);
    // Shown read-only after an edit (the player's path): no longer modal.
    form.load_fields(prompter, file, false);
    form.show();
    EXPECT_EQ(form.windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    form.close();
}

TEST_F(Id3Form, TypingEnablesSaveAndSaveWritesTheTag)
{
    const QString file = dir.write("song.mp3", QByteArray(400, '\x22') + raw_tag("Old", 200));
    form.load_fields(prompter, file, true);
    form.show();
    EXPECT_EQ(genre()->currentText(), "") << "200 is shown but is no name of the list";
    edit("ed_title")->setFocus();
    // Loading leaves the cursor behind "Old". Moving left puts it before the d, so the typed x
    // makes "Olxd", the title read back at the end.
    QTest::keyClick(edit("ed_title"), Qt::Key_Left);
    EXPECT_FALSE(save_btn()->isEnabled()) << "moving is no change";
    QTest::keyClick(edit("ed_title"), Qt::Key_X);
    EXPECT_TRUE(save_btn()->isEnabled());

    form.save_btnClick();
    EXPECT_EQ(prompter.box_texts(), QStringList{"Ok. Saved the ID3 tag to the file."});
    EXPECT_FALSE(save_btn()->isEnabled());
    const QByteArray after = ScratchDir::read(file);
    EXPECT_EQ(after.size(), 528) << "the old tag was overwritten";
    // The record begins at 400 and its genre is the last byte, 527. The old number 200 is not
    // carried over, because the empty box is saved as 255.
    EXPECT_EQ(static_cast<unsigned char>(after.at(527)), 255) << "a genre not chosen from the list";
    Id3Fields f;
    ASSERT_TRUE(read_id3_tag(file, f));
    EXPECT_EQ(f.title, "Olxd");
    form.close();
}

TEST_F(Id3Form, FailedSaveKeepsTheEntries)
{
    const QString file = dir.write("song.mp3", raw_tag("Song", 1));
    form.load_fields(prompter, file, true);
    // Removing the file after the load makes the write fail. The button is enabled by hand, so the
    // check after the save shows that a failure leaves it enabled, where a success disables it.
    QFile::remove(file);
    edit("ed_artist")->setText("Someone");
    save_btn()->setEnabled(true);
    form.save_btnClick();
    EXPECT_EQ(prompter.box_texts(), QStringList{"Could not save the ID3 tag to the file."});
    EXPECT_TRUE(save_btn()->isEnabled());
    EXPECT_EQ(edit("ed_artist")->text(), "Someone");
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
