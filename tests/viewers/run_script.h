#pragma once

// Runs a script in a web viewer's page and hands back its result.

#include "viewers/web_form.h"
#include "wait_for.h"

#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

inline QVariant run_script(Tweb_frm &v, const QString &script)
{
    QVariant result;
    bool done = false;
    v.wb1->page()->runJavaScript(script, [&](const QVariant &r) {
        result = r;
        done = true;
    });
    EXPECT_TRUE(wait_for([&] { return done; }));
    return result;
}
