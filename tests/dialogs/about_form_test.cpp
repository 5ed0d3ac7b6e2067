/*
 * Checks how the about window turns byte counts and system data into text. bytes_to_kb does the
 * rounding, about_system_lines puts the results into labelled lines, and the last test reads the
 * labels of a real window.
 */
#include "dialogs/about_form.h"
#include "platform/prompter.h"
#include "dialogs/splash.h"
#include "support/controls.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Exact halves go to the even neighbour: 1536 bytes are 1.5 KB and give 2, while 2560 bytes are
// 2.5 KB and also give 2. So 512 gives 0 and 513 gives 1.
TEST(About, KilobytesRoundToNearestHalvesToEven)
{
    struct Case {
        qint64 bytes, kb;
    } cases[] = {{0, 0}, {511, 0}, {512, 0}, {513, 1}, {1024, 1}, {1536, 2}, {2560, 2},
                 {1073741824, 1048576}};
    for (const Case &c : cases)
        EXPECT_EQ(settings::bytes_to_kb(c.bytes), c.kb) << c.bytes;
}

TEST(About, SystemLines)
{
    platform::MemoryStatus m;
    m.total_phys = 1073741824;  // 1,048,576 KB
    m.avail_phys = 512 * 1024;
    m.memory_load = 37;
    // Three times 2^40 bytes is 3,221,225,472 KB, which does not fit in a signed 32-bit number.
    m.total_virtual = qint64(3) << 40;
    m.avail_virtual = 1023;
    platform::SystemInfo s;
    s.platform = "Debian GNU/Linux 12";
    s.processor = "Some CPU";
    const settings::AboutSystemLines l = settings::about_system_lines(m, s);
    EXPECT_EQ(l.platform, "Debian GNU/Linux 12 Some CPU");
    EXPECT_EQ(l.total_memory, "Total memory: 1,048,576 KB");
    EXPECT_EQ(l.available, "Available memory: 512 KB");
    EXPECT_EQ(l.load, "Percent load: 37%");
    EXPECT_EQ(l.virtual_total, "Virtual memory: 3,221,225,472 KB");
    EXPECT_EQ(l.virtual_avail, "Available Virtual: 1 KB");
}

TEST(About, MailLinkAndWindowTexts)
{
    EXPECT_EQ(settings::about_mail_link("me@example.org"),
              "mailto:me@example.org?subject=Comment in respect to Morvane  Version 4.03.01&body=");
    platform::ScriptedPrompter prompter;
    Tabout_frm about(prompter);
    EXPECT_EQ(about.windowTitle(), "About Morvane");
    EXPECT_EQ(control<QLabel>(&about, "version_lbl")->text(), "Version 4.03.01");
    EXPECT_EQ(control<QLabel>(&about, "Label3")->text(), "Easy to use Maximum Encryption.");
    // The amount depends on the machine running the test, so only the text around it is compared.
    EXPECT_TRUE(control<QLabel>(&about, "ttl_ph_lbl")->text().startsWith("Total memory: "));
    EXPECT_TRUE(control<QLabel>(&about, "ttl_ph_lbl")->text().endsWith(" KB"));
}

}  // namespace
