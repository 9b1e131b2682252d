// The window's page draws only while the window can be seen: minimised, the
// engine is told the page is hidden and makes no frames, also when the
// platform reports the minimised window exposed again; restored, it draws
// again at once.
#include <QtTest>
#include <QWebEngineView>
#include <QWindow>
#include <unistd.h>

#include "app/application.h"
#include "app/config.h"
#include "tests/peers/engine_main.h"
#include "tests/shell/observed_window.h"
#include "tests/shell/window_page.h"

using windowtest::page_eval;

class TestWindowVisibility : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    // Arms a flag that the page's next animation frame sets.
    static void armFrame(DiroziVuv& w) {
        page_eval(w.web, QStringLiteral("window._frame=false;requestAnimationFrame(function(){window._frame=true;});0"));
    }
    static bool framed(DiroziVuv& w) { return page_eval(w.web, QStringLiteral("window._frame")).toBool(); }

private slots:
    void initTestCase() {
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
    }

    void minimisedPageMakesNoFrames() {
        ObservedWindow w;
        w.show();
        QVERIFY(windowtest::page_ready(w));
        QTRY_VERIFY(w.web->page()->isVisible());
        armFrame(w);
        QTRY_VERIFY(framed(w));

        w.showMinimized();
        QTRY_VERIFY(!w.web->page()->isVisible());
        armFrame(w);
        QTest::qWait(500);
        QVERIFY(!framed(w));
        // Scripts still run in the hidden page.
        QCOMPARE(page_eval(w.web, QStringLiteral("document.visibilityState")).toString(), QStringLiteral("hidden"));

        w.showNormal();
        QTRY_VERIFY(w.web->page()->isVisible());
        QTRY_VERIFY(framed(w));
    }

    // Without a window manager, a minimised window stays on the screen, and
    // an expose of it would show the page again behind the window's back.
    void exposedWhileMinimisedStaysHidden() {
        ObservedWindow w;
        w.show();
        QVERIFY(windowtest::page_ready(w));
        w.showMinimized();
        QTRY_VERIFY(!w.web->page()->isVisible());
        QVERIFY(w.windowHandle()->isExposed());
        QExposeEvent expose(QRegion(0, 0, w.width(), w.height()));
        QCoreApplication::sendEvent(w.windowHandle(), &expose);
        QVERIFY(w.web->isVisible());  // the toolkit showed the view again
        armFrame(w);
        QTest::qWait(500);
        QVERIFY(!w.web->page()->isVisible());
        QVERIFY(!framed(w));
        w.showNormal();
        QTRY_VERIFY(w.web->page()->isVisible());
        QTRY_VERIFY(framed(w));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestWindowVisibility, Application)
#include "test_window_visibility.moc"
