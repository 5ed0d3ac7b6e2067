/*
 * Checks how the web and media module is loaded and what callers see when it is not. One test
 * takes the module from the program's shared loader and has it make a player device. The other
 * builds a loader for each of several unloadable files, hands it to a FileViewers and calls its
 * three entry points, then compares files, memory, windows and error boxes with what is expected.
 */
#include "platform/prompter.h"
#include "support/test_dirs.h"
#include "support/unloadable_modules.h"
#include "viewers/file_viewers.h"
#include "viewers/media_backend.h"
#include "viewers/web_media_module.h"
#include "media_fixtures.h"

#include "settings/program_settings.h"
#include "support/run_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QWidget>

namespace {

using test_support::IsolatedEnvironment;
using test_support::ScratchDir;

// The tests run beside the program, where the build places the module.
TEST(WebMediaModule, LoadsFromBesideTheProgramOnce)
{
    viewers::WebMediaLoader &loader = viewers::program_web_media();
    viewers::WebMediaModule *module = loader.module();
    ASSERT_NE(module, nullptr) << loader.error().toStdString();
    EXPECT_EQ(loader.module(), module);
    EXPECT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + "/" + viewers::web_media_module_name()));

    // Declared before the device so that it is destroyed after it: the device's display is a child
    // of this widget.
    QWidget parent;
    std::unique_ptr<viewers::MediaBackend> device = module->make_media_backend(&parent);
    ASSERT_TRUE(device);
    ASSERT_NE(device->display(), nullptr) << "the Qt Multimedia device draws video";
    EXPECT_EQ(device->display()->parent(), &parent);
}

int top_level_count()
{
    // Qt lists hidden top-level widgets too, so a viewer that was created but never shown would
    // still change the count.
    return int(QApplication::topLevelWidgets().size());
}

// Without a loadable module every way into the web viewer and the player
// ends in one error box, and what a viewer would have owned is wiped.
TEST(WebMediaModule, AModuleThatCannotLoadGivesAnErrorBoxAndWipes)
{
    test_support::RunSettings run_settings;
    IsolatedEnvironment env;
    ScratchDir dir;
    for (const test_support::UnloadableModule &c :
         test_support::unloadable_modules(dir, viewers::web_media_module_name(), viewers::kWebMediaEntry)) {
        SCOPED_TRACE(c.what);
        viewers::WebMediaLoader loader(c.file);
        EXPECT_EQ(loader.module(), nullptr);
        EXPECT_TRUE(loader.error().contains(c.error_holds)) << loader.error().toStdString();

        platform::ScriptedPrompter prompter;
        viewers::FileViewers link(run_settings, &loader);
        // Counted after link is built, so that only windows opened by the calls below make a
        // difference.
        const int windows = top_level_count();

        const QString copy = dir.write("~@~!7a_tone.wav", media_fixtures::wav_tone(100));
        EXPECT_FALSE(link.play_media(copy, ".wav", true));
        EXPECT_FALSE(QFile::exists(copy)) << "the copy the player would have owned is wiped";
        const QString own = dir.write("own.wav", media_fixtures::wav_tone(100));
        EXPECT_FALSE(link.play_media(own, ".wav", false));
        EXPECT_TRUE(QFile::exists(own)) << "the user's own file stays";

        link.show_web(dir.write("page.html", "<p>page</p>"));

        QByteArray sound = media_fixtures::wav_tone(100);
        const qsizetype sound_size = sound.size();
        // The argument shares its buffer with sound, because QByteArray copies data only on a
        // write. The next check therefore passes only if the wipe reaches that shared buffer;
        // zeroing a detached copy would leave the tone in sound.
        EXPECT_FALSE(link.play_media_memory(QByteArray(sound), "tone.wav", ".wav"));
        EXPECT_EQ(sound, QByteArray(sound_size, '\0')) << "a decrypted file in memory is wiped";

        EXPECT_EQ(top_level_count(), windows) << "no viewer window";
        // One box per call: two for play_media, one for show_web and one for play_media_memory.
        ASSERT_EQ(prompter.box_texts().size(), 4);
        for (const QString &text : prompter.box_texts())
            EXPECT_EQ(text, "The web viewer and the media player could not be loaded:\r" + loader.error());
    }
}

}  // namespace
