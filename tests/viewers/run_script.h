#pragma once

// Runs a script in a web viewer's page and hands back its result. Pages run
// no script of their own, so it runs in a world of the program's beside
// the page's (the document is shared).

#include "viewers/web_form.h"
#include "support/controls.h"
#include "wait_for.h"

#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

inline QVariant run_script(Tweb_frm &v, const QString &script)
{
    QVariant result;
    bool done = false;
    QWebEngineView *view = control<QWebEngineView>(&v, "wb1");
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &r) {
        result = r;
        done = true;
    });
    EXPECT_TRUE(wait_for([&] { return done; }));
    return result;
}
