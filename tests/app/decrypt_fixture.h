/*
 * Builds the main window for decrypt tests and records what the window hands to viewers and
 * browser. Viewer calls of every kind append to one list, shown, in call order, and file-based
 * calls read the file at once. SetUp sets the viewer link, makes the program, puts the recording
 * browser in and then creates the windows. TearDown lets the workers end before the base fixture
 * clears up. The helpers craft containers, fill the selection and read back dialogs and leftover
 * temporary copies.
 */
#pragma once

// The main window with the windows its decrypt paths talk to, in an isolated
// environment, with viewers that record what they were given.

#include "app/lock_check.h"
#include "app/null_browser.h"
#include "app/main_window.h"
#include "links/viewer_link.h"
#include "engine/engine_test_support.h"
#include "main_window_fixture.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "links/selected_files.h"
#include "dialogs/list_of_selected_form.h"
#include "dialogs/log_form.h"
#include "dialogs/message_form.h"
#include "dialogs/which_threads_form.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace decrypt_test {

// Viewers that record what they were handed.
class RecordingViewers : public links::ViewerLink {
public:
    // Filled by position in the calls below, so the order of the fields matters. Fields left out
    // keep their defaults: a file-based entry stays memory = false.
    struct Shown {
        QString kind;
        QString file;
        bool delete_after = false;
        QByteArray contents;  // the file's bytes when it was handed over
        bool memory = false;  // handed over in memory; file is its name
    };

    links::ViewerKinds available() const override { return kinds; }
    int add_picture_thumbnail(const QByteArray &picture, const QString &container, const QString &inner_ext,
                              const engine::PasswordBytes &) override
    {
        // The container's path goes into file and the picture into contents: an inner_ext of jpg
        // is recorded as kind "thumbnail jpg".
        shown.push_back({QStringLiteral("thumbnail ") + inner_ext, container, false, picture});
        // Only a result of 0 counts as a thumbnail added; a call made to fail is still recorded in
        // shown.
        thumbnails += thumbnail_result == 0 ? 1 : 0;
        return thumbnail_result;
    }
    bool has_thumbnails() const override { return thumbnails > 0; }
    void show_selected_images() override { shown.push_back({QStringLiteral("images"), {}, false, {}}); }
    void show_text(const QString &file, bool delete_after, bool modal) override
    {
        record(modal ? QStringLiteral("text modal") : QStringLiteral("text"), file, delete_after);
    }
    void show_web(const QString &file) override { record(QStringLiteral("web"), file, false); }
    bool play_media(const QString &file, const QString &, bool delete_after) override
    {
        record(QStringLiteral("media"), file, delete_after);
        // The call is recorded even when media_loads is false, so a test sees the attempt as well
        // as what followed it.
        return media_loads;
    }
    void view_bytes(const QString &file, bool delete_after) override
    {
        record(QStringLiteral("bytes"), file, delete_after);
    }
    void open_archive(const QString &file) override { record(QStringLiteral("archive"), file, false); }
    void show_text_memory(const QByteArray &bytes, const QString &name, bool modal) override
    {
        // Uses the same kind strings as the file version; only the memory flag tells the two
        // apart.
        shown.push_back({modal ? QStringLiteral("text modal") : QStringLiteral("text"), name, false, bytes, true});
    }
    bool play_media_memory(const QByteArray &bytes, const QString &name, const QString &) override
    {
        shown.push_back({QStringLiteral("media"), name, false, bytes, true});
        return media_loads;
    }
    void view_bytes_memory(const QByteArray &bytes, const QString &name) override
    {
        shown.push_back({QStringLiteral("bytes"), name, false, bytes, true});
    }

    links::ViewerKinds kinds;
    int thumbnail_result = 0;
    int thumbnails = 0;
    bool media_loads = true;
    std::vector<Shown> shown;

private:
    void record(const QString &kind, const QString &file, bool delete_after)
    {
        // Read during the call, because a copy handed over with delete_after may be gone when the
        // test looks.
        shown.push_back({kind, file, delete_after, test_support::ScratchDir::read(file)});
    }
};

// A browser that remembers whether it is enabled.
class RecordingBrowser : public NullBrowser {
public:
    void shelly_onoff(bool on) override { changes->append(on); }
    // Shared, so a test can read the changes after the browser itself has been moved into the
    // window.
    std::shared_ptr<QList<bool>> changes = std::make_shared<QList<bool>>();
};

class DecryptWindowTest : public main_window_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        viewer_link = &viewers;
        make_program(app::CommandLine({QStringLiteral("--")}, files.path()));
        auto browser = std::make_unique<RecordingBrowser>();
        // Taken before the move below, after which the local pointer is null.
        browser_changes = browser->changes;
        w->set_browser(std::move(browser));
        create_windows();
    }
    void TearDown() override
    {
        // Sleeps in the event loop until no worker is left. The window is tested first, so program
        // is not touched when there is none.
        while (w && program->workers().live_workers() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        MainWindowFixture::TearDown();
    }

    // A container in the files folder holding contents under stored_name.
    QString container(const QString &name, const QByteArray &contents, const std::string &password = "pw",
                      int cipher = 1, bool record = false, const QString &stored_name = QString())
    {
        engine_test::Crafted c;
        c.cipher = cipher;
        c.password = password;
        c.content = contents;
        c.record = record;
        // Without a stored_name the last four characters are cut off: a.txt.mvn stores a.txt. Pass
        // one to make the inner name differ from the container's.
        c.stored_name = (stored_name.isEmpty() ? name.chopped(4) : stored_name).toStdString();
        return engine_test::write_container(files.file(name), c);
    }
    void select(const QStringList &paths)
    {
        for (const QString &p : paths)
            program->selected_files().put(p);
    }
    // The plaintext copies left in the program's temporary folder.
    QStringList temp_copies() const
    {
        // Hidden and system files are listed too, so a copy with such attributes is not
        // overlooked.
        return QDir(program->configuration().temp_dir()).entryList({QStringLiteral("~@~!*")}, QDir::Files | QDir::Hidden | QDir::System);
    }
    QStringList dialogs() const
    {
        // Message boxes are left out; the rest come in the order asked, as kind, space, text.
        QStringList out;
        for (const auto &a : prompter.asked())
            if (a.kind != QLatin1String("box"))
                out << a.kind + QLatin1Char(' ') + a.text;
        return out;
    }

    RecordingViewers viewers;
    std::shared_ptr<QList<bool>> browser_changes;
};

}  // namespace decrypt_test
