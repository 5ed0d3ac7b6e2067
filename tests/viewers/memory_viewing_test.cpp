// Decrypted files shown from memory: the viewers show them under the name
// the user knows, write no file anywhere, and wipe the bytes when they close.

#include "media_fixtures.h"
#include "platform/prompter.h"
#include "settings/options.h"
#include "support/controls.h"
#include "support/test_dirs.h"
#include "viewers/avi_form.h"
#include "viewers/file_viewers.h"
#include "viewers/id3_set_form.h"
#include "viewers/id3_tag.h"
#include "viewers/memory_bytes.h"
#include "viewers/text_form.h"
#include "viewers/view_bytes_form.h"
#include "viewers/web_form.h"
#include "run_script.h"
#include "wait_for.h"
#include "settings/program_settings.h"
#include "support/run_settings.h"
#include "viewer_host_stand_in.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstring>

namespace {

using test_support::IsolatedEnvironment;
using test_support::ScratchDir;

// True for an empty array as well, so tests that need the bytes to be still there also check the
// size.
bool all_zero(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

class MemoryViewing : public ::testing::Test {
protected:
    test_support::RunSettings run_settings;
    IsolatedEnvironment env;
    ScratchDir dir;
    platform::ScriptedPrompter prompter;

    // Every file and folder under the temporary folder, the home folder (the
    // caches and data of the desktop), the settings and the current folder.
    QStringList on_disk() const
    {
        QStringList out;
        for (const QString &root : {env.temp_dir(), env.home_dir(), env.config_dir(), dir.path()}) {
            // Hidden entries are included, since caches and settings often lie in folders whose
            // names begin with a dot.
            QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                out << it.next();
        }
        out.sort();
        return out;
    }
    // The files there that carry name or the first bytes of plain, one per
    // line. (The desktop's own caches and settings may come and go.)
    std::string holding(const QByteArray &plain, const QString &name) const
    {
        // Must be called before the bytes are wiped, because the marker is taken from them and
        // would then be all zeros. Bytes shorter than 64 are searched for whole. An empty array
        // would match each file that can be read, so it must not be passed.
        const QByteArray marker = plain.left(64);
        QStringList found;
        for (const QString &f : on_disk()) {
            QFile file(f);
            // Folders can match by name, files by name or content. The name is compared with the
            // last part of the path, so a match in a parent folder does not count for what lies in
            // it.
            if (f.section('/', -1).contains(name) ||
                (QFileInfo(f).isFile() && file.open(QIODevice::ReadOnly) && file.readAll().contains(marker)))
                found << f;
        }
        return found.join('\n').toStdString();
    }
};

TEST(WipeBytes, ZeroesEverySharerInPlace)
{
    QByteArray bytes("secret bytes");
    // Copying a QByteArray shares its buffer, and an ordinary write would first detach and leave
    // this copy untouched. Finding 12 zeros here proves that the wipe writes into the shared
    // buffer. The tests below use the same means to look at a viewer's memory.
    const QByteArray sharer = bytes;
    viewers::wipe_bytes(bytes);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(sharer.size(), 12);
    EXPECT_TRUE(all_zero(sharer));

    // Raw data the array does not own is left alone.
    static const char text[] = "constant";
    // The array merely points at the constant, and writing through it would change memory that
    // belongs to someone else.
    QByteArray raw = QByteArray::fromRawData(text, 8);
    viewers::wipe_bytes(raw);
    EXPECT_STREQ(text, "constant");
}

TEST_F(MemoryViewing, TextIsShownUnderItsNameAndWipedAtClose)
{
    QByteArray bytes("line one\nCaf\xe9\n");
    const QByteArray seen = bytes;  // shares the viewer's bytes
    viewers::FileViewers link{run_settings, prompter};
    link.show_text_memory(bytes, QStringLiteral("notes.txt"), false);
    // Drops the test's own handle on the bytes. The buffer lives on through the viewer and through
    // seen, which is const so that reading it does not detach.
    bytes = QByteArray();

    QPointer<Ttext_frm> v;
    // The link returns no pointer to the window it opens, so the viewer is looked for among the
    // top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<Ttext_frm *>(w))
            v = t;
    ASSERT_TRUE(v);
    EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('|').toStdString();
    EXPECT_EQ(control<QPlainTextEdit>(v, "re1")->toPlainText(), QStringLiteral("line one\nCaf\u00e9\n"));
    EXPECT_EQ(control<QLabel>(v, "sb1_name")->text(), "notes.txt");
    EXPECT_EQ(control<QLabel>(v, "sb1_length")->text(), "14 bytes");
    EXPECT_EQ(holding(seen, "notes"), "");

    // The bytes must still be intact here, or the check after the close would not show that
    // closing is what wipes them.
    EXPECT_FALSE(all_zero(seen));
    v->close();
    EXPECT_TRUE(all_zero(seen)) << "the memory is wiped on close";
    EXPECT_EQ(seen.size(), 14);
    // The closed form can still be asked, because its deletion has not been delivered yet. The
    // text in the control is a copy of its own and has to be cleared as well.
    EXPECT_TRUE(control<QPlainTextEdit>(v, "re1")->toPlainText().isEmpty());
}

TEST_F(MemoryViewing, WrongKindInMemoryIsRefusedByName)
{
    QPointer<Ttext_frm> v = new Ttext_frm(run_settings, prompter);
    v->show();
    // The extension of the name given decides, not the content: a single letter would be valid
    // text. The refusal shows that name and leaves the view empty.
    v->load_memory(QByteArray("x"), QStringLiteral("sheet.xls"));
    EXPECT_EQ(prompter.box_texts(),
              QStringList{QStringLiteral("The file:sheet.xls has extension: .xls\rThis is not a valid text file extension.")});
    EXPECT_TRUE(control<QPlainTextEdit>(v, "re1")->toPlainText().isEmpty());
    v->close();
}

TEST_F(MemoryViewing, BytesArePagedFromMemoryAndWipedAtClose)
{
    // One byte more than a page, 16384 + 1, makes a second page that holds a single byte.
    QByteArray bytes(viewers::kBytePageSize + 1, 'a');
    // Written before the array is shared. A later write would detach it, and seen would no longer
    // watch the viewer's buffer.
    bytes[viewers::kBytePageSize] = '\x0a';
    const QByteArray seen = bytes;
    {
        Tview_bytes_frm v(run_settings, prompter);
        v.load_memory(bytes, QStringLiteral("pic.gif"));
        bytes = QByteArray();
        EXPECT_EQ(control<QLabel>(&v, "sb1_name")->text(), "pic.gif");
        EXPECT_EQ(control<QLabel>(&v, "sb1_size")->text(), "16,385 bytes.");
        EXPECT_EQ(control<QLabel>(&v, "lbl_where")->text(), "Page: [1]  of total: [2]");
        EXPECT_EQ(v.page_model().cell(0, 0), "a");
        // The second page begins with the extra byte, shown as 0A in hexadecimal, and the cell
        // after it is empty because the data ends there.
        v.next_btnClick();
        control<QCheckBox>(&v, "cb_hex")->click();
        EXPECT_EQ(v.page_model().cell(0, 0), "0A");
        EXPECT_EQ(v.page_model().cell(1, 0), "");
        EXPECT_EQ(holding(seen, "pic"), "");
        // The viewer is still in scope when the bytes are checked, so the wipe has to happen on
        // closing and not in the destructor.
        v.reject();
        EXPECT_TRUE(all_zero(seen)) << "the memory is wiped when the viewer closes";
    }
}

TEST_F(MemoryViewing, TagOfAnMp3InMemoryIsShownReadOnly)
{
    const TID3Record record = make_id3_record("Title", "Artist", "Album", "1999", "Note", "Trash Metal");
    QByteArray bytes = media_fixtures::silent_mp3(4);
    // The record goes behind the four frames, since a tag is read from the last 128 bytes.
    bytes.append(reinterpret_cast<const char *>(&record), sizeof record);
    Tid3_set_frm form;
    form.load_fields_of(bytes, QStringLiteral("song.mp3"));
    EXPECT_EQ(control<QLabel>(&form, "lbl_fn")->text(), "song.mp3");
    EXPECT_EQ(control<QLineEdit>(&form, "ed_title")->text(), "Title");
    EXPECT_EQ(control<QLineEdit>(&form, "ed_year")->text(), "1999");
    EXPECT_EQ(control<QComboBox>(&form, "cb1")->currentText(), "Trash Metal");
    EXPECT_FALSE(control<QLineEdit>(&form, "ed_title")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(&form, "save_btn")->isVisibleTo(&form));
    EXPECT_TRUE(form.tag_file().isEmpty()) << "nothing on disk to save to";

    // Ten bytes cannot hold a record, and the form reports this with the same text as for a file
    // it cannot read.
    form.load_fields_of(QByteArray(10, 'x'), QStringLiteral("short.mp3"));
    EXPECT_EQ(control<QLineEdit>(&form, "ed_title")->text(), "Error could not access file.");
}

// The real player over GStreamer, from a buffer: a WAV and an MP3 load.
TEST_F(MemoryViewing, PlayerPlaysSoundsFromMemoryAndWipesThem)
{
    // With this option the player also fills the tag form when it loads the MP3. That form is not
    // owned by the player, so the test closes it at the end and turns the option off again.
    run_settings.set(&settings::Options::show_id3, true);
    const struct {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"tone.wav", media_fixtures::wav_tone(600)},
        {"song.mp3", media_fixtures::silent_mp3(40)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
            QByteArray bytes = row.bytes;
        // The array in the table shares its buffer with this one, and wiping reaches every sharer.
        // The copy made here leaves the table's bytes alone, and seen then shares the copy.
        bytes.detach();
        const QByteArray seen = bytes;
        const QString name = QString::fromLatin1(row.name);
        QPointer<Tavi_frm> p = new Tavi_frm(run_settings, prompter);
        ASSERT_TRUE(p->load_memory(bytes, name, name.mid(name.lastIndexOf('.'))))
            << prompter.box_texts().join('|').toStdString();
        bytes = QByteArray();
        EXPECT_TRUE(p->state().sound_mode);
        EXPECT_EQ(control<QLabel>(p, "sb1_panel0")->text(), name);
        if (name.endsWith(".wav"))
            EXPECT_NEAR(double(p->backend().length()), 600.0, 60.0);
        else
            EXPECT_EQ(control<QLabel>(&id3_set_frm(), "lbl_fn")->text(), name) << "the tag beside the player, from memory";
        p->show();
        p->play_it();
        // Waits until playback has begun and not for its end. The player is thus closed while it
        // may still be playing, and the bytes have to be wiped then too.
        EXPECT_TRUE(wait_for([&] { return p->backend().position() > 0; }));
        EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('|').toStdString();
        EXPECT_EQ(holding(seen, name.section('.', 0, 0)), "");
        p->close();
        EXPECT_TRUE(all_zero(seen)) << "the memory is wiped on close";
    }
    id3_set_frm().close();
    run_settings.set(&settings::Options::show_id3, false);
}

TEST_F(MemoryViewing, PlayerThatCannotPlayTheBytesWipesThem)
{
    QWidget main;
    main.setWindowTitle("Morvane");
    MainWindowStandIn host(&main);
    // Plain text under a sound's extension passes as a name but cannot be played, which leads to
    // the failure path.
    QByteArray bytes("not a sound at all, not even close");
    const QByteArray seen = bytes;
    viewers::FileViewers link{run_settings, prompter};
    link.set_host(&host);
    EXPECT_FALSE(link.play_media_memory(bytes, QStringLiteral("broken.wav"), QStringLiteral(".wav")));
    ASSERT_EQ(prompter.box_texts().size(), 1);
    EXPECT_TRUE(prompter.box_texts().at(0).startsWith("MVN was not able to start/play this media file."));
    // The failed load has to wipe the buffer itself, as no player window is left for the user to
    // close.
    EXPECT_TRUE(all_zero(seen));
    EXPECT_EQ(main.windowTitle(), "Morvane");
}

class PageFromMemory : public MemoryViewing {
protected:
};

TEST_F(PageFromMemory, PageIsServedFromMemoryAndItsLinksReachNoFile)
{
    ASSERT_TRUE(web_viewer_available());
    // A file beside where a relative link could lead, and one by its path.
    const QString beside = dir.write("other.html", "<p>on disk</p>");
    // With this as the current folder, a relative link resolved against the disk would find
    // other.html. Its failure below is then due to the page's own address and not to a missing
    // file.
    QDir::setCurrent(dir.path());

    QByteArray bytes("<html><head><title>Secret page</title></head><body><p id='p'>From memory</p>"
                     "<a href='other.html'>other</a></body></html>");
    const QByteArray seen = bytes;
    auto *v = new Tweb_frm;
    bool loaded = false, ok = false;
    // Connected before the page is handed over, so the signal cannot be missed. The flags are
    // captured by reference and must outlive the loading, which the wait below sees to.
    QObject::connect(v, &Tweb_frm::page_loaded, [&](bool r) {
        loaded = true;
        ok = r;
    });
    v->show();
    v->show_page(bytes, QStringLiteral("page.html"));
    bytes = QByteArray();
    ASSERT_TRUE(wait_for([&] { return loaded; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(control<QWebEngineView>(v, "wb1")->title(), "Secret page");
    EXPECT_EQ(control<QLineEdit>(v, "ed1")->text(), "page.html") << "the name the user knows";
    EXPECT_EQ(run_script(*v, "document.getElementById('p').textContent").toString(), "From memory");

    // A link resolves inside our scheme, where only the page itself is.
    const QString fetch = QStringLiteral(
        "(function(u){var x=new XMLHttpRequest();try{x.open('GET',u,false);x.send();return 'status '+x.status+' '+x.responseText;}"
        "catch(e){return 'failed';}})('%1')");
    // The request is synchronous, so the script returns its outcome directly. A request that is
    // refused throws and gives "failed", while one that got through would give a status and the
    // text.
    EXPECT_EQ(run_script(*v, fetch.arg("other.html")).toString(), "failed");
    // The full file address is tried as well, which would reach the file without depending on how
    // relative links are resolved.
    EXPECT_EQ(run_script(*v, fetch.arg(QUrl::fromLocalFile(beside).toString())).toString(), "failed");
    EXPECT_EQ(holding(seen, "page"), "") << "no cache or copy on disk";

    v->close();
    // Checked before the deferred deletion is delivered, so it is the close and not the
    // destruction of the viewer that has to wipe the page.
    EXPECT_TRUE(all_zero(seen)) << "the memory is wiped on close";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
