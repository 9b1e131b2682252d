// The live tab and the Z-signal tab drawn from a sample live list, in both
// looks, with the signal popup open.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [live]

#include <QString>
#include <memory>
#include <string>

#include "bench/live_sample.h"
#include "feed/live/live_list.h"
#include "tests/page/page_harness.h"

using pagetest::PageHarness;
using pagetest::shoot;

namespace {

// The rows script of a 60-stock sample list, as the window sends it.
QString live_rows() {
    auto list = std::make_shared<pelamir::FeedStocks>();
    for (const benchlive::SampleStock& s : benchlive::sample_stocks(60)) {
        pelamir::FeedStock f;
        f.code = s.code;
        f.name = s.name;
        f.price = pelamir::FeedNumber::of_integer(s.price);
        f.rate = pelamir::FeedNumber::of_decimal(s.rate);
        f.value = pelamir::FeedNumber::of_integer(s.value);
        f.m_cap = pelamir::FeedNumber::of_integer(s.m_cap);
        f.zone = benchlive::zone_of(benchlive::rise_score(s.rate), benchlive::value_score(double(s.value), double(s.m_cap)));
        f.has_code = f.has_name = f.has_price = f.has_rate = f.has_value = f.has_m_cap = f.has_zone = true;
        list->add(f);
    }
    const pelamir::LiveUpdate u = pelamir::select_live(list, {}, {}, false);
    return QStringLiteral("updateRealtime(JSON.stringify(") + QString::fromStdString(u.rows_json) + QStringLiteral("));") +
           QStringLiteral("updateStatus(") + pagetest::js_str(QString::fromStdString(u.status)) + QStringLiteral(");");
}

}  // namespace

static bool scene_live(PageHarness& h, const QString& out) {
    bool ok = true;
    // Statistics as the data server sends them (the built-in figures for the rest).
    h.js(QStringLiteral("window._zStats={'S1':{sample:41,wr:80.5,reason:'시가총액 1천억 미만 종목의 급등'}};"
                        "updateClock('2026-12-24  14:05:03');updateVersion('v2.5.0');updatePlayBtn(true);") + live_rows());
    for (const char* look : {"dark", "light"}) {
        const QString l = QString::fromLatin1(look);
        h.js(QStringLiteral("document.querySelector('[data-t=\"실시간\"]').click();"));
        ok &= shoot(h, out + "/live-" + l + ".png");
        h.js(QStringLiteral("document.querySelector('[data-t=\"Z분석\"]').click();"));
        ok &= shoot(h, out + "/z-" + l + ".png");
        h.js(QStringLiteral("(function(){var c=document.querySelector('#zTabBody .z-card');if(c)c.click();})()"));
        ok &= shoot(h, out + "/z-popup-" + l + ".png");
        h.js(QStringLiteral("(function(){var b=document.getElementById('aiPickCloseBtn');if(b)b.click();})();"
                            "setTheme(false,true);"));
    }
    return ok;
}

static const pagetest::ShotScene registered("live", scene_live);
