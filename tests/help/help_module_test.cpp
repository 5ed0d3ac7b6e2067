// The program's side of the help module: the module beside the program is
// loaded when the help is first opened, and one that cannot be loaded
// opens nothing.

#include "help/help_module.h"
#include "help/help_window.h"
#include "support/test_dirs.h"
#include "support/unloadable_modules.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using test_support::ScratchDir;

const QString kCollection = QStringLiteral(MORVANE_HELP_COLLECTION);

// The user's cache folder, where the help keeps its working copy, moved
// into a scratch folder.
class HelpModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_cache_ = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    }
    void TearDown() override
    {
        settings::close_help_window(help_module);
        qputenv("XDG_CACHE_HOME", saved_cache_);
    }

    ScratchDir cache;
    // The program's loader of the module beside it.
    settings::HelpLoader help_module;

private:
    QByteArray saved_cache_;
};

TEST_F(HelpModuleTest, TheModuleBesideTheProgramLoadsWhenTheHelpIsFirstShown)
{
    const QString beside = QCoreApplication::applicationDirPath() + "/" + settings::help_module_name();
    ASSERT_TRUE(QFile::exists(beside));
    settings::HelpLoader loader(beside);
    // Asking for the window or closing it loads nothing.
    EXPECT_EQ(settings::help_window(loader), nullptr);
    settings::close_help_window(loader);
    EXPECT_EQ(loader.loaded(), nullptr);

    ASSERT_TRUE(settings::show_help(kCollection, "wipe.html", loader)) << loader.error().toStdString();
    ASSERT_NE(loader.loaded(), nullptr);
    auto *w = qobject_cast<Thelp_frm *>(settings::help_window(loader));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->current_page(), "wipe.html");
    // The program's own loader reaches the same module and its one window.
    ASSERT_TRUE(settings::show_help(kCollection, "encrypt.html", help_module));
    EXPECT_EQ(settings::help_window(help_module), w);
    EXPECT_EQ(w->current_page(), "encrypt.html");
    settings::close_help_window(loader);
    EXPECT_EQ(settings::help_window(help_module), nullptr);
}

TEST_F(HelpModuleTest, AModuleThatCannotLoadShowsNothing)
{
    ScratchDir dir;
    const qsizetype windows = QApplication::topLevelWidgets().size();
    for (const test_support::UnloadableModule &c :
         test_support::unloadable_modules(dir, settings::help_module_name(), settings::kHelpEntry)) {
        SCOPED_TRACE(c.what);
        settings::HelpLoader loader(c.file);
        EXPECT_FALSE(settings::show_help(kCollection, "wipe.html", loader));
        EXPECT_FALSE(settings::show_help(kCollection, "wipe.html", loader)) << "and again";
        EXPECT_TRUE(loader.error().contains(c.error_holds)) << loader.error().toStdString();
        EXPECT_EQ(settings::help_window(loader), nullptr);
        settings::close_help_window(loader);
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << "no window";
    }
}

}  // namespace
