// The self-extracting file's report reaches the text viewer.

#include "app/archive_windows.h"
#include "app/configuration.h"
#include "app/main_window.h"
#include "links/viewer_link.h"
#include "main_window_fixture.h"

#include <gtest/gtest.h>

namespace {

// Records each viewer call as one string instead of opening a window, so a single comparison
// covers text, both panels and modality.
class ReportViewers : public links::ViewerLink {
public:
    void show_text_lines(const QStringList &lines, const QString &panel0, const QString &panel1,
                         bool modal) override
    {
        // Joining with '|' keeps empty lines visible: a blank line leaves two bars in a row, as
        // after "SFX:" below.
        shown << lines.join('|') + " / " + panel0 + " / " + panel1 + (modal ? " modal" : "");
    }
    QStringList shown;
};

class SfxReportTest : public main_window_test::MainWindowFixture {};

TEST_F(SfxReportTest, ShownInTheTextViewer)
{
    make_program(app::CommandLine({QStringLiteral("--")}, files.path()));
    create_windows();
    ReportViewers viewers;
    app::ArchiveWindows(*w, program->configuration(), windows, viewers, prompter).show_sfx_report("pack.exe", {"/a/One.txt"});
    // Comparing the whole list also fails on a second or missing call; one input path gives entry
    // "1>" and the count "1 files".
    EXPECT_EQ(viewers.shown, QStringList{"SFX file created: [pack.exe]|Files that were included in the SFX:||"
                                         "1> /a/One.txt / 1 files in the SFX / pack.exe modal"});
    // Showing the report must not put a question to the user.
    EXPECT_TRUE(prompter.asked().empty());
}

}  // namespace
