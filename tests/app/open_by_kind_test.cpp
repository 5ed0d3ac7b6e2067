#include "app/open_by_kind.h"
#include "utilities/path_parts.h"

#include <gtest/gtest.h>

namespace {

using app::OpenFacts;
using app::OpenRoad;

OpenFacts all_viewers()
{
    OpenFacts f;
    f.viewers = {true, true, true, true, true, true};
    f.web_viewer_available = true;
    return f;
}

TEST(OpenByKind, RoadByExtensionAndFacts)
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

    const struct {
        const char *path;
        OpenFacts facts;
        OpenRoad road;
    } rows[] = {
        {"/d/gone.txt", missing, OpenRoad::Missing},
        {"/d/gone.mvn", missing, OpenRoad::Missing},
        {"/d/old.mvo", all, OpenRoad::OldFormat},
        {"/d/OLD.MVO", none, OpenRoad::OldFormat},
        // Containers: the name inside their own name decides.
        {"/d/photo.jpg.mvn", all, OpenRoad::ContainerToMemory},
        {"/d/Photo.JPEG.MVN", none, OpenRoad::ContainerToMemory},
        {"/d/notes.txt.mvn", all, OpenRoad::ContainerToViewer},
        {"/d/song.mp3.mvn", none, OpenRoad::ContainerToViewer},
        {"/d/pointer.cur.mvn", all, OpenRoad::ContainerToViewer},  // a picture kind only for thumbnails
        {"/d/letter.doc.mvn", all, OpenRoad::ContainerToFile},
        {"/d/page.htm.mvn", all, OpenRoad::ContainerToFile},
        {"/d/noinner.mvn", all, OpenRoad::ContainerToFile},
        {"/d/.mvn", all, OpenRoad::ContainerToFile},
        // Files without an extension.
        {"/d/RANDOMNAME", no_ext, OpenRoad::NoExtensionToMemory},
        {"/d/RANDOMNAME", all, OpenRoad::Choice},
        {"/d/dotted.dir/RANDOMNAME", no_ext, OpenRoad::NoExtensionToMemory},
        // Programs start only when they may be run.
        {"/d/setup.exe", exe, OpenRoad::Program},
        {"/d/setup.EXE", exe, OpenRoad::Program},
        {"/d/setup.exe", all, OpenRoad::Choice},
        // Viewers, when they are there.
        {"/d/pack.cmp", all, OpenRoad::Archive},
        {"/d/pack.cmp", none, OpenRoad::Choice},
        {"/d/pic.GIF", all, OpenRoad::Images},
        {"/d/pic.gif", none, OpenRoad::Choice},
        {"/d/pic.gif", memory, OpenRoad::Choice},
        {"/d/read.me.txt", all, OpenRoad::Text},
        {"/d/read.txt", none, OpenRoad::Choice},
        {"/d/page.html", all, OpenRoad::Web},
        {"/d/page.html", web_off, OpenRoad::Choice},
        {"/d/clip.avi", all, OpenRoad::Media},
        {"/d/clip.avi", none, OpenRoad::Choice},
        {"/d/sheet.xls", all, OpenRoad::Choice},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(app::open_road(QString::fromUtf8(row.path), row.facts), row.road);
    }
}

TEST(OpenByKind, FileInMemoryGoesOnByItsInnerKind)
{
    OpenFacts memory = all_viewers();
    memory.in_memory = true;
    const struct {
        const char *ext;
        bool text_viewer;
        OpenRoad road;
    } rows[] = {
        {".txt", true, OpenRoad::Text},
        {".txt", false, OpenRoad::Choice},
        {".wav", true, OpenRoad::Media},
        {".ani", true, OpenRoad::Choice},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.ext);
        OpenFacts f = memory;
        f.viewers.text = row.text_viewer;
        EXPECT_EQ(app::kind_road(QString::fromLatin1(row.ext), f), row.road);
    }
}

TEST(OpenByKind, ContainerInnerName)
{
    EXPECT_EQ(app::container_inner_name(QStringLiteral("/a.b/Report.Final.txt.mvn")), QStringLiteral("Report.Final.txt"));
    EXPECT_EQ(app::container_inner_name(QStringLiteral("x.mvn")), QStringLiteral("x"));
    EXPECT_EQ(app::container_inner_name(QStringLiteral("/d/.mvn")), QString());
    EXPECT_EQ(utilities::lower_extension(QStringLiteral("/d.X/file")), QString());
    EXPECT_EQ(utilities::lower_extension(QStringLiteral("/d/File.TxT")), QStringLiteral(".txt"));
}

TEST(OpenByKind, MemoryResultRows)
{
    const QString path = QStringLiteral("/home/me/Pic.jpg.mvn");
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
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->text, QString::fromUtf8(row.text));
        EXPECT_EQ(r->status, QString::fromUtf8(row.status));
    }
    for (int other : {4, -2, -100})
        EXPECT_FALSE(app::memory_result_row(other, path).has_value()) << other;
}

}  // namespace
