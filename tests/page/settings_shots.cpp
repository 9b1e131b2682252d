// Grabs the open settings popup to PNG files for a look by eye, dark and
// light, with the alert switch on and the others off, then with the pin on.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/settings_shots OUTDIR

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWebEngineView>

#include <cstdio>

#include "page/page.h"
#include "tests/page/page_harness.h"

using pagetest::PageHarness;
using pagetest::shoot;

int main(int argc, char** argv) {
    pagetest::prepare_environment();
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("page-shots");
    QDir().mkpath(out);
    bool ok = true;
    {
        PageHarness h(QSize(1420, 820));
        if (!h.load(pelamir::get_html_template())) {
            std::fprintf(stderr, "%s\n", qPrintable(h.error()));
            return 1;
        }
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
        if (!h.page()->errors.isEmpty()) {
            std::fprintf(stderr, "page errors:\n%s\n", qPrintable(h.page()->errors.join('\n')));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
