// Grabs the open settings popup to PNG files for a look by eye, dark and
// light, with the alert switch on and the others off, then with the pin on.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [settings]

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWebEngineView>

#include <cstdio>

#include "page/page.h"
#include "tests/page/page_harness.h"

using pagetest::PageHarness;
using pagetest::shoot;

static bool scene_settings(PageHarness& h, const QString& out) {
    bool ok = true;
    h.js(QStringLiteral("updateClock('2025-03-07  14:05:03');updateVersion('v2.5.0');btnSettings.click();"));
    ok &= shoot(h, out + QStringLiteral("/settings-dark.png"));
    h.js(QStringLiteral("closeSettings();setTheme(false,true);btnSettings.click();"));
    PageHarness::pause(300);  // the logo's turn
    ok &= shoot(h, out + QStringLiteral("/settings-light.png"));
    h.js(QStringLiteral("sPin.click();sMute.click();sAlert.click();"));
    PageHarness::pause(300);  // the switches' slide
    ok &= shoot(h, out + QStringLiteral("/settings-light-switched.png"));
    h.js(QStringLiteral("closeSettings();setTheme(true,true);btnSettings.click();"));
    ok &= shoot(h, out + QStringLiteral("/settings-dark-switched.png"));
    return ok;
}

static const pagetest::ShotScene registered("settings", scene_settings);

