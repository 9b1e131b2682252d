// Running scripts in a main window's page from a test: the script's value
// with a bounded wait, and the wait for the page and its bridge object.
#pragma once

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

#include "app/config.h"
#include "shell/dirozivuv.h"
#include "shell/theme_manager.h"

namespace windowtest {

// The value of `code` run in the view's page, or an invalid QVariant when the
// page has not answered within `timeout_ms` (a late answer is dropped).
inline QVariant page_eval(QWebEngineView* web, const QString& code, int timeout_ms = 5000) {
    struct Answer {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    web->page()->runJavaScript(code, [answer](const QVariant& v) {
        answer->done = true;
        answer->value = v;
    });
    if (!QTest::qWaitFor([&] { return answer->done; }, timeout_ms))
        qWarning("the page did not answer: %s", qPrintable(code.left(80)));
    return answer->value;
}

// Waits for the window's page to load and its bridge object `B` to connect.
inline bool page_ready(pelamir::DiroziVuv& w) {
    QSignalSpy spy(w.web, &QWebEngineView::loadFinished);
    if (!spy.wait(20000) || !spy.first().first().toBool()) return false;
    return QTest::qWaitFor([&] { return page_eval(w.web, QStringLiteral("B !== null")).toBool(); }, 5000);
}

// The data folder in `dir` for the test run, the look and the settings store
// as at a first start.
inline void first_start_in(const QString& dir) {
    qputenv("APPDATA", dir.toUtf8());
    pelamir::init_paths();
    pelamir::ThemeManager::_reset();
    QSettings(QStringLiteral("Pelamir"), QStringLiteral("settings")).clear();
}

}  // namespace windowtest
