/*
 * Checks the rules that pick how a file is opened, from its name and a set of facts about the file
 * and the available viewers. One table covers files opened by path, a second covers content
 * already in memory, where only the inner extension is passed on. The remaining tests pin down the
 * name helpers behind these choices and the status row made from a thumbnail or decryption result.
 * The paths need not exist on disk, since existence is itself one of the facts.
 */
#include "app/open_by_kind.h"
#include "utilities/path_parts.h"

#include <gtest/gtest.h>

namespace {

using app::OpenFacts;
using app::OpenWay;

// The starting point for the tables: tests copy it and change a single fact, so a different way
// can be put down to that fact.
OpenFacts all_viewers()
{
    OpenFacts f;
    f.viewers = {true, true, true, true, true, true};
    f.web_viewer_available = true;
    return f;
}

TEST(OpenByKind, WayByExtensionAndFacts)
{
    const OpenFacts none;  // no viewer at all
    const OpenFacts all = all_viewers();
    OpenFacts missing = all;
    missing.exists = false;
    OpenFacts exe = all;
    exe.executable = true;
    OpenFacts no_ext = all;
    no_ext.decrypt_no_extension = true;
    OpenFacts web_off = all;
    web_off.web_viewer_available = false;
    OpenFacts memory = all;
    memory.in_memory = true;

    // For a container the outer .mvn is dropped and the next extension decides: photo.jpg.mvn
    // leaves photo.jpg, so it goes to memory. The rows with no viewers show that this choice does
    // not depend on them. For plain files a missing viewer leads to Choice, and so does a picture
    // already in memory. In dotted.dir/RANDOMNAME the dot belongs to the folder and must not count
    // as an extension.
    const struct {
        const char *path;
        OpenFacts facts;
        OpenWay way;
    } rows[] = {
        {"/d/gone.txt", missing, OpenWay::Missing},
        {"/d/gone.mvn", missing, OpenWay::Missing},
        {"/d/old.mvo", all, OpenWay::OldFormat},
        {"/d/OLD.MVO", none, OpenWay::OldFormat},
        // Containers: the name inside their own name decides.
        {"/d/photo.jpg.mvn", all, OpenWay::ContainerToMemory},
        {"/d/Photo.JPEG.MVN", none, OpenWay::ContainerToMemory},
        {"/d/notes.txt.mvn", all, OpenWay::ContainerToViewer},
        {"/d/song.mp3.mvn", none, OpenWay::ContainerToViewer},
        {"/d/pointer.cur.mvn", all, OpenWay::ContainerToViewer},  // a picture kind only for thumbnails
        {"/d/letter.doc.mvn", all, OpenWay::ContainerToFile},
        {"/d/page.htm.mvn", all, OpenWay::ContainerToFile},
        {"/d/noinner.mvn", all, OpenWay::ContainerToFile},
        {"/d/.mvn", all, OpenWay::ContainerToFile},
        // Files without an extension.
        {"/d/RANDOMNAME", no_ext, OpenWay::NoExtensionToMemory},
        {"/d/RANDOMNAME", all, OpenWay::Choice},
        {"/d/dotted.dir/RANDOMNAME", no_ext, OpenWay::NoExtensionToMemory},
        // Programs start only when they may be run.
        {"/d/setup.exe", exe, OpenWay::Program},
        {"/d/setup.EXE", exe, OpenWay::Program},
        {"/d/setup.exe", all, OpenWay::Choice},
        // Viewers, when they are there.
        {"/d/pack.cmp", all, OpenWay::Archive},
        {"/d/pack.cmp", none, OpenWay::Choice},
        {"/d/pic.GIF", all, OpenWay::Images},
        {"/d/pic.gif", none, OpenWay::Choice},
        {"/d/pic.gif", memory, OpenWay::Choice},
        {"/d/read.me.txt", all, OpenWay::Text},
        {"/d/read.txt", none, OpenWay::Choice},
        {"/d/page.html", all, OpenWay::Web},
        {"/d/page.html", web_off, OpenWay::Choice},
        {"/d/clip.avi", all, OpenWay::Media},
        {"/d/clip.avi", none, OpenWay::Choice},
        {"/d/sheet.xls", all, OpenWay::Choice},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(app::way_for_file(QString::fromUtf8(row.path), row.facts), row.way);
    }
}

// The second step after a container was decrypted to memory: the extension alone is given, and
// kinds with no fitting viewer fall back to Choice.
TEST(OpenByKind, FileInMemoryGoesOnByItsInnerKind)
{
    OpenFacts memory = all_viewers();
    memory.in_memory = true;
    const struct {
        const char *ext;
        bool text_viewer;
        OpenWay way;
    } rows[] = {
        {".txt", true, OpenWay::Text},
        {".txt", false, OpenWay::Choice},
        {".wav", true, OpenWay::Media},
        {".ani", true, OpenWay::Choice},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.ext);
        OpenFacts f = memory;
        // Only the text viewer varies, so the two .txt rows differ in nothing else; the other
        // viewers stay on.
        f.viewers.text = row.text_viewer;
        EXPECT_EQ(app::way_for_kind(QString::fromLatin1(row.ext), f), row.way);
    }
}

// Only the last extension is removed, so Report.Final.txt.mvn keeps its inner dots, and dots in
// folder names are ignored.
TEST(OpenByKind, ContainerInnerName)
{
    EXPECT_EQ(app::container_inner_name(QStringLiteral("/a.b/Report.Final.txt.mvn")), QStringLiteral("Report.Final.txt"));
    EXPECT_EQ(app::container_inner_name(QStringLiteral("x.mvn")), QStringLiteral("x"));
    // QString treats null and empty as equal, so this asks for an empty name, not for a null one.
    EXPECT_EQ(app::container_inner_name(QStringLiteral("/d/.mvn")), QString());
    EXPECT_EQ(utilities::lower_extension(QStringLiteral("/d.X/file")), QString());
    EXPECT_EQ(utilities::lower_extension(QStringLiteral("/d/File.TxT")), QStringLiteral(".txt"));
}

TEST(OpenByKind, MemoryResultRows)
{
    const QString path = QStringLiteral("/home/me/Pic.jpg.mvn");
    // Codes 2 and 3 give the bare file name, while the others give the whole path.
    const struct {
        int result;
        const char *text;
        const char *status;
    } rows[] = {
        {0, "Decrypted: /home/me/Pic.jpg.mvn", "ok"},
        {1, "Could not decrypt. /home/me/Pic.jpg.mvn", "Error"},
        {2, "Incorrect password for: Pic.jpg.mvn", "Password?"},
        {3, "Pic.jpg.mvn is not viewable image. Cannot display it.", "File type"},
        {-1, "Could not make thumbnail of: /home/me/Pic.jpg.mvn", "Error"},
        {-15, "Integrity Record does not match the resulting file: /home/me/Pic.jpg.mvn", "Error"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.result);
        const auto r = app::memory_result_row(row.result, path);
        // Has to stop the test here, because the lines below dereference the optional.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->text, QString::fromUtf8(row.text));
        EXPECT_EQ(r->status, QString::fromUtf8(row.status));
    }
    // Codes outside the table give no row at all, including -2, which lies between the known -1
    // and -15.
    for (int other : {4, -2, -100})
        EXPECT_FALSE(app::memory_result_row(other, path).has_value()) << other;
}

}  // namespace
