// The program's own windows beside the page: the notice popup in both looks
// with and without a link, the maintenance dialog, the alert bar in its three
// looks and the briefing dialog's slides, each grabbed as a widget.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [dialogs]

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QWebEngineView>
#include <cstdio>

#include "popups/alert_toast.h"
#include "popups/briefing_dialog.h"
#include "popups/maintenance_dialog.h"
#include "popups/notice_popup.h"
#include "sync/briefing.h"
#include "tests/page/page_harness.h"
#include "tools/devpeer/briefing_doc.h"

using pagetest::PageHarness;

namespace {

// A translucent window is drawn over the dark page it floats on.
bool grab(QWidget* w, const QString& path) {
    // The widget must be shown, and the event loop must run for a while, before its picture is
    // taken, so that layout and first paint can happen.
    w->show();
    PageHarness::pause(500);
    QImage img = w->grab().toImage();
    if (w->testAttribute(Qt::WA_TranslucentBackground)) {
        QImage canvas(img.size(), QImage::Format_ARGB32);
        canvas.fill(QColor(0x0a, 0x0b, 0x0f));
        // The painter is a temporary that ends with this statement, so painting on the canvas is
        // finished before the canvas is copied into img.
        QPainter(&canvas).drawImage(0, 0, img);
        img = canvas;
    }
    if (img.isNull() || !img.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

// The harness page goes unused: these windows hang on a plain host widget, which this function
// gives a size but never shows.
static bool scene_dialogs(PageHarness&, const QString& out) {
    bool ok = true;
    QWidget host;
    host.setGeometry(100, 40, 1400, 900);
    for (bool dark : {true, false}) {
        for (bool link : {true, false}) {
            pelamir::NoticePopupDialog::Args a;
            a.parent = &host;
            // The variant without a link also drops the title, so the two cases cover a full
            // notice and a bare one.
            a.title = link ? QStringLiteral("v2.5.1 업데이트 안내") : QString();
            a.content = QStringLiteral("<b>점검</b> 일정이 바뀌었습니다.\n  들여쓴 둘째 줄\n\n긴 본문은 스크롤됩니다.");
            a.patch_url = link ? QStringLiteral("https://example.com/notes") : QString();
            a.is_dark = dark;
            pelamir::NoticePopupDialog d(a);
            ok &= grab(&d, out + QStringLiteral("/notice-%1-%2.png").arg(dark ? "dark" : "light", link ? "link" : "nolink"));
        }
    }
    {
        pelamir::MaintenanceDialog::Args a;
        a.parent = &host;
        pelamir::MaintenanceDialog d(a);
        ok &= grab(&d, out + QStringLiteral("/maintenance.png"));
    }
    // The name lists vary the load on the bar: two names, then seven short ones, then a single
    // name with markup in it.
    const std::pair<const char*, QStringList> bars[] = {
        {"first", {"에코프로비엠", "한미반도체"}},
        {"enter", {"가", "나", "다", "라", "마", "바", "사"}},
        {"leave", {"<b>굵게</b> 아닌 이름"}},
    };
    for (const auto& [mode, names] : bars) {
        QDialog* t = pelamir::show_alert_toast(&host, names, QString::fromLatin1(mode), 500, 60000);
        ok &= grab(t, out + QStringLiteral("/alert-%1.png").arg(QLatin1String(mode)));
        // Deleted by hand once grabbed, so one mode's bar is gone before the next mode's is made.
        delete t;
    }
    {
        // The document and the deck use the same fixed day, 2026-12-24, so the slides don't change
        // with the date of the run.
        const pelamir::BriefingStatus st =
            pelamir::briefing_status_from(devpeer::briefing_document(QDateTime(QDate(2026, 12, 24), QTime(15, 40))));
        pelamir::Json monthly = pelamir::monthly_default();
        // The figures agree with each other: 32 wins and 16 losses make 48, and 32 / 48 is 66.7
        // percent.
        monthly["total"] = 48;
        monthly["win"] = 32;
        monthly["loss"] = 16;
        monthly["rate"] = 66.7;
        const pelamir::BriefingDeck deck =
            pelamir::briefing_deck(st.major, st.trade, st.stats, monthly, st.msgs, QDate(2026, 12, 24));
        pelamir::BriefingDlg d(&host, pelamir::briefing_page_html(deck));
        d.show();
        // The dialog shows a web page, so it gets a longer first wait than a plain widget. Nothing
        // here listens for the end of loading.
        PageHarness::pause(1200);
        for (int i = 0; i < deck.slides.size(); ++i) {
            ok &= grab(&d, out + QStringLiteral("/briefing-%1-%2.png").arg(i + 1).arg(deck.slides[i]));
            // The script runs asynchronously and its result isn't awaited, so the pause below
            // gives the slide time to change. File names take their number and slide name from the
            // loop, not from the page, so each click has to move on by exactly one slide.
            d.web()->page()->runJavaScript(QStringLiteral("(function(){var b=document.getElementById('nx');"
                                                          "if(b)b.click();})()"));
            PageHarness::pause(600);
        }
    }
    return ok;
}

static const pagetest::ShotScene registered("dialogs", scene_dialogs);
