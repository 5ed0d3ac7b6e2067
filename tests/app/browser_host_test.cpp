// What the browser's keys, buttons and popup items reach in the main window:
// the picture viewer, the thumbnail commands and the tag form.

#include "app/browser_host.h"
#include "app/main_pictures.h"
#include "browser/shelly_fame.h"
#include "links/viewer_link.h"
#include "links/program_flags.h"
#include "main_window_fixture.h"
#include "settings/list_of_selected_form.h"
#include "viewers/panels_form.h"
#include "viewers/pic_form.h"
#include "links/program_flags.h"

#include <QAction>
#include <QAbstractItemView>
#include <QScrollBar>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class BrowserHostTest : public main_window_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        w = std::make_unique<Tcrypt_frm>(app::CommandLine({"--"}, files.path()));
        create_windows();
        host = app::make_browser_host(*w, w.get());
        ASSERT_NE(panels_frm, nullptr);
        ASSERT_NE(pic_frm, nullptr);
        links::startup_done = true;
    }
    void TearDown() override
    {
        links::startup_done = false;
        MainWindowFixture::TearDown();
    }

    QString picture(const QString &name)
    {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(30, 140, 90));
        const QString path = files.file(name);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
    static void select(const QStringList &paths)
    {
        list_of_selected_frm->clear_lb1();
        for (const QString &p : paths)
            list_of_selected_frm->put_into_lb1(p);
    }
    void auto_load(bool on) { w->options_value().auto_load_images = on; }
    static bool on_top(QWidget *window) { return window->windowFlags() & Qt::WindowStaysOnTopHint; }

    BrowserHost *host = nullptr;
};

TEST_F(BrowserHostTest, PicturesOpenedFromTheList)
{
    const QString path = picture("Photo.jpg");
    const struct {
        const char *name;
        links::PathCommand command;
        bool auto_load;
        int thumbnails;
    } rows[] = {
        {"double click", links::PathCommand::ViewPicture, false, 0},
        {"Enter", links::PathCommand::ViewPictureWithThumbnail, false, 1},
        {"Enter while the folder's thumbnails load by themselves", links::PathCommand::ViewPictureWithThumbnail,
         true, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        panels_frm->clear_all_images();
        panels_frm->hide();
        pic_frm->hide();
        auto_load(row.auto_load);
        host->run_path_command(row.command, path);
        EXPECT_TRUE(pic_frm->isVisible());
        EXPECT_EQ(pic_frm->picture().size(), QSize(160, 120));
        EXPECT_TRUE(on_top(pic_frm));
        EXPECT_EQ(panels_frm->panelakia_count(), row.thumbnails);
        EXPECT_EQ(panels_frm->isVisible(), row.thumbnails > 0);
        if (row.thumbnails > 0) {
            EXPECT_EQ(panels_frm->panel(0)->file_name, path);
        }
    }
    EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('|').toStdString();
}

TEST_F(BrowserHostTest, PreviewDoubleClickShowsThePictureAboveTheThumbnails)
{
    ASSERT_TRUE(on_top(panels_frm));
    host->view_picture(picture("preview.jpg"));
    EXPECT_TRUE(pic_frm->isVisible());
    EXPECT_EQ(pic_frm->picture().size(), QSize(160, 120));
    EXPECT_FALSE(on_top(panels_frm));

    // A picture that cannot be shown leaves the thumbnails window as it was.
    panels_frm->set_stay_on_top(true);
    host->view_picture(files.file("gone.jpg"));
    EXPECT_TRUE(on_top(panels_frm));
}

TEST_F(BrowserHostTest, SelectedPicturesBecomeThumbnails)
{
    const struct {
        const char *name;
        links::MainCommand command;
        bool auto_load;
        bool stops_the_folder_run;
    } rows[] = {
        {"popup item, folder run on", links::MainCommand::ThumbnailSelectedImages, true, true},
        {"popup item, folder run off", links::MainCommand::ThumbnailSelectedImages, false, false},
        {"toolbar button", links::MainCommand::ShowSelectedImages, true, false},
    };
    const QString a = picture("a.jpg");
    const QString text = files.write("notes.txt", "x");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        panels_frm->clear_all_images();
        auto_load(row.auto_load);
        w->stop_thumbs = false;
        w->pictures()->runs().queue = QStringList{files.file("queued.jpg")};
        select({a, text});
        host->run_main_command(row.command);
        EXPECT_EQ(w->stop_thumbs, row.stops_the_folder_run);
        EXPECT_EQ(w->pictures()->runs().queue.isEmpty(), row.stops_the_folder_run);
        EXPECT_EQ(panels_frm->panelakia_count(), 1);
        EXPECT_EQ(list_of_selected_frm->countLb1(), 0);
        EXPECT_TRUE(log_rows().contains("notes.txt is not viewable image. Cannot display it.|File Type"));
    }
}

TEST_F(BrowserHostTest, AChangeOfFolderStartsItsThumbnailsWhenAsked)
{
    picture("one.jpg");
    picture("two.jpg");
    files.write("notes.txt", "x");
    const struct {
        const char *name;
        bool auto_load;
        bool started;
        int thumbnails;
    } rows[] = {
        {"thumbnails load by themselves", true, true, 2},
        {"they do not", false, true, 0},
        {"the start has not finished", true, false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        panels_frm->clear_all_images();
        auto_load(row.auto_load);
        links::startup_done = row.started;
        w->stop_thumbs = false;
        host->folder_changed(files.path());
        EXPECT_EQ(w->dir, files.path());
        EXPECT_EQ(panels_frm->panelakia_count(), row.thumbnails);
        // The stop of a run before it stays when no new run starts.
        EXPECT_EQ(w->stop_thumbs, row.thumbnails == 0);
    }
}

// Records the tag forms it was asked to show.
class TagViewers : public links::ViewerLink {
public:
    void show_id3_tag(const QString &file, bool editable) override
    {
        shown << (editable ? QStringLiteral("edit ") : QStringLiteral("show ")) + file;
    }
    QStringList shown;
};

class TagFromTheBrowserTest : public main_window_test::MainWindowFixture {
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

TEST_F(TagFromTheBrowserTest, EditTagOpensTheTagFormForEditing)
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

namespace {

using FinishedFilesTest = TagFromTheBrowserTest;

TEST_F(FinishedFilesTest, ABatchUpdatesItsOwnRowsWithoutReadingTheFolderAgain)
{
    ASSERT_NE(frame, nullptr);
    w->show();
    const QStringList names = {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")};
    QStringList paths;
    for (const QString &n : names)
        paths << files.write(n, "plain " + n.toUtf8());
    for (int i = 0; i < 80; ++i)
        files.write(QStringLiteral("z%1.dat").arg(i, 2, 10, QLatin1Char('0')), "x");
    ASSERT_TRUE(frame->goto_path(files.path()));
    // The user's selection in the list; the files come from elsewhere (the
    // command line, a drop).
    frame->select_names({QStringLiteral("z40.dat")});
    frame->one_was_selected();
    QAbstractItemView *view = frame->list_view();
    view->scrollToBottom();
    const int scrolled = view->verticalScrollBar()->value();
    const int reads = frame->list_model()->loads();
    const auto names_shown = [this] {
        QStringList out;
        for (const auto &item : frame->list_model()->items())
            if (!item.name.startsWith(QLatin1Char('z')))
                out << item.name;
        return out;
    };
    const auto selected = [this, view] {
        QStringList out;
        for (const QModelIndex &i : view->selectionModel()->selectedRows())
            out << frame->list_model()->item(i.row()).name;
        return out;
    };

    struct Step {
        const char *what;
        std::function<void()> run;
        QStringList shown;
    };
    const Step steps[] = {
        {"encrypt",
         [&] {
             select(paths);
             prompter.push_reply(QStringLiteral("pw"));
             w->run_command(app::Command::Encrypt);
         },
         {QStringLiteral("a.txt.mvn"), QStringLiteral("b.txt.mvn"), QStringLiteral("c.txt.mvn")}},
        {"decrypt",
         [&] {
             QStringList containers;
             for (const QString &p : paths)
                 containers << p + QStringLiteral(".mvn");
             select(containers);
             prompter.push_reply(QStringLiteral("pw"));
             w->run_command(app::Command::Decrypt);
         },
         names},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('\n').toStdString();
        EXPECT_EQ(names_shown(), s.shown);
        EXPECT_EQ(frame->list_model()->rowCount(), 83);
        EXPECT_EQ(frame->list_model()->loads(), reads);  // no reading of the folder
        EXPECT_EQ(frame->list_model()->folder(), files.path());
        EXPECT_EQ(selected(), QStringList{QStringLiteral("z40.dat")});
        EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(w->live_workers(), 0);
    }
}

}  // namespace
