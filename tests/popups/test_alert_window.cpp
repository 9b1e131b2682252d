// The main window's alert call: a bar per call over the window, the sound
// first, a failing sound that still shows the bar, nothing for no names.
#include <QtTest>
#include <QDialog>
#include <QLabel>
#include <stdexcept>

#include "app/application.h"
#include "app/config.h"
#include "shell/dirozivuv.h"
#include "shell/web_bridge.h"
#include "tests/peers/engine_main.h"

using namespace pelamir;

// A main window whose start steps do nothing and whose sound is a counter, so a test sees only
// what show_alert() does.
class Window : public DiroziVuv {
public:
    int sounds = 0;
    bool soundFails = false;
    void _start_websocket() override {}
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    void _play_alert_sound() override {
        // Counted before the throw, so a failed attempt still shows up in sounds.
        ++sounds;
        if (soundFails) throw std::runtime_error("no sound device");
    }
    // Only direct children named "toast" count, and only while visible: a closed bar drops out
    // even if it is not deleted yet.
    QList<QDialog*> bars() const {
        QList<QDialog*> out;
        for (QDialog* d : findChildren<QDialog*>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly))
            if (d->isVisible()) out << d;
        return out;
    }
};

class TestAlertWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void initTestCase() {
        // Must come before init_paths(), so that paths taken from APPDATA lie in the temporary
        // directory and not in the user's profile.
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
    }

    void barsOverTheWindow() {
        Window w;
        // Shortens the bars' life so that the wait at the end of this test stays well inside its
        // two seconds.
        w._alert_close_ms = 300;
        w.setGeometry(100, 40, 1400, 900);
        w.show_alert({}, "enter");
        QCOMPARE(w.bars().size(), 0);
        QCOMPARE(w.sounds, 0);
        // An update with stocks both entering and leaving: two bars, one place.
        w.show_alert({"가", "나"}, "enter");
        w.show_alert({"다"}, "leave");
        QCOMPARE(w.sounds, 2);
        // Children are listed in the order they were added, so bars[0] is the "enter" bar and
        // bars[1] the "leave" bar.
        const QList<QDialog*> bars = w.bars();
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0]->pos(), QPoint(400, 58));
        // A second bar is not stacked below the first; it covers it.
        QCOMPARE(bars[1]->pos(), bars[0]->pos());
        QCOMPARE(bars[0]->findChild<QLabel*>("lbl_stocks")->text(), QString::fromUtf8("가, 나"));
        QCOMPARE(bars[1]->findChild<QLabel*>("lbl_msg")->text(), QString::fromUtf8("주력 종목 이탈"));
        QTRY_COMPARE_WITH_TIMEOUT(w.bars().size(), 0, 2000);
    }

    void muteSilencesTheSoundNotTheBar() {
        Window w;
        w.bridge->onToggleMute(1);
        w.show_alert({"가"}, "enter");
        QCOMPARE(w.sounds, 0);
        QCOMPARE(w.bars().size(), 1);
        // Unmuting the same window shows that the setting is read at each call: the count goes
        // from 0 to 1.
        w.bridge->onToggleMute(0);
        w.show_alert({"나"}, "enter");
        QCOMPARE(w.sounds, 1);
    }

    void failingSoundStillShowsTheBar() {
        Window w;
        w.soundFails = true;
        w.show_alert({"가"}, "first");
        // One counted sound proves that it was tried and threw, so the bar below appeared in spite
        // of the exception.
        QCOMPARE(w.sounds, 1);
        QCOMPARE(w.bars().size(), 1);
        QCOMPARE(w.bars()[0]->findChild<QLabel*>("lbl_msg")->text(), QString::fromUtf8("주력 종목 감지"));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestAlertWindow, Application)
#include "test_alert_window.moc"
