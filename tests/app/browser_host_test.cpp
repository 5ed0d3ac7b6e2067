// The main window's answers to the browser, on the real browser frame.

#include "app/browser_host.h"
#include "app/main_window.h"
#include "browser/shelly_fame.h"
#include "links/viewer_link.h"
#include "main_window_fixture.h"
#include "settings/list_of_selected_form.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {

// Records the tag forms it was asked to show.
class TagViewers : public links::ViewerLink {
public:
    void show_id3_tag(const QString &file, bool editable) override
    {
        shown << (editable ? QStringLiteral("edit ") : QStringLiteral("show ")) + file;
    }
    QStringList shown;
};

class BrowserHostTest : public main_window_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        w = std::make_unique<Tcrypt_frm>(app::CommandLine({QStringLiteral("--")}, files.path()), nullptr,
                                         app::make_browser_frame);
        create_windows();
        frame = dynamic_cast<TShelly_Frame *>(&w->browser());
        links::set_viewer_link(&viewers);
    }
    void TearDown() override
    {
        links::set_viewer_link(nullptr);
        MainWindowFixture::TearDown();
    }
    void select(const QStringList &paths)
    {
        list_of_selected_frm->clear_lb1();
        for (const QString &p : paths)
            list_of_selected_frm->put_into_lb1(p);
    }

    TagViewers viewers;
    TShelly_Frame *frame = nullptr;
};

TEST_F(BrowserHostTest, EditTagOpensTheTagFormForEditing)
{
    ASSERT_NE(frame, nullptr);
    const QString song = files.write(QStringLiteral("Song.MP3"), "mp3");
    const QString other = files.write(QStringLiteral("two.mp3"), "mp3");
    const QString text = files.write(QStringLiteral("notes.txt"), "t");
    for (QAction *item : {frame->tbn_id3_view, frame->EditID3tag1}) {
        SCOPED_TRACE(item->objectName().toStdString());
        viewers.shown.clear();
        prompter.clear();
        item->setEnabled(true);

        select({song});
        item->trigger();
        EXPECT_EQ(viewers.shown, QStringList{QStringLiteral("edit ") + song});

        // Two files, or one that is no MP3: said, and no form.
        select({song, other});
        item->trigger();
        select({text});
        item->trigger();
        EXPECT_EQ(viewers.shown.size(), 1);
        EXPECT_EQ(prompter.box_texts(),
                  (QStringList{QStringLiteral("Only one MP3 file can be edited at a time."),
                               QStringLiteral("File is not [mp3]\rFile: ") + text + QStringLiteral("\r.txt")}));
    }
}

}  // namespace
