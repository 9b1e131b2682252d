// Grabs the strong-stock tab to PNG files for a look by eye, dark and light:
// a session with main-zone rows (folded and unfolded), a day with one
// session missing, and the no-data view.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [ds]

#include <QApplication>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "views/ds_view.h"

using pagetest::PageHarness;
using pagetest::shoot;
using pelamir::DsRow;

namespace {

// Used both as the date of every sample row and as the day the view is built for. The two must
// match for the rows to belong to that day.
const char* const DAY = "2025-06-04";

// Eight rows belong to the morning session and two to the afternoon one. In each row the total is
// the sum of the two scores, but it doesn't settle the zone: 3 + 2 = 5 stands in the main zone,
// while 2 + 3 = 5 is only watched.
std::vector<DsRow> sample() {
    struct S { const char *session, *name, *price, *rate, *vol, *mcap, *rs, *vs, *pts, *zone; };
    const S rows[] = {
        {"오전장 탑픽", "에코프로비엠", "245000", "12.35", "12500", "240000", "3", "3", "6", "주력"},
        {"오전장 탑픽", "레인보우로보틱스", "184000", "11.2", "3600", "35000", "3", "2", "5", "주력"},
        {"오전장 탑픽", "<b>태그</b> 로보", "8450", "10.4", "1200", "2100", "3", "3", "6", "주력"},
        {"오전장 탑픽", "한미반도체", "132500", "7.8", "15400", "128000", "2", "3", "5", "관찰"},
        {"오전장 탑픽", "알테오젠", "310000", "9.3", "4100", "165000", "2", "2", "4", "관찰"},
        {"오전장 탑픽", "리노공업", "201500", "5.5", "900", "30700", "2", "1", "3", "관찰"},
        {"오전장 탑픽", "서해반도체", "15620", "4.1", "700", "6800", "1", "1", "2", "관찰"},
        {"오전장 탑픽", "청람바이오", "41250", "3.2", "450", "9900", "1", "1", "2", "관찰"},
        {"오후장 탑픽", "HLB", "95600", "15.01", "8800", "125000", "3", "2", "5", "주력"},
        {"오후장 탑픽", "카카오", "37250", "4.8", "1900", "165000", "1", "1", "2", "관찰"},
    };
    std::vector<DsRow> out;
    for (const S& s : rows) {
        DsRow r;
        // Sets every column to an empty string first, so those not filled below are still present
        // in the row.
        for (const std::string& c : pelamir::DS_CSV_HEADERS) r.set(c, std::string());
        r.set("날짜", DAY);
        r.set("시간대", s.session);
        r.set("종목명", s.name);
        r.set("현재가", s.price);
        r.set("등락률", s.rate);
        r.set("거래대금억", s.vol);
        r.set("시가총액억", s.mcap);
        r.set("등락점수", s.rs);
        r.set("거래점수", s.vs);
        r.set("총점", s.pts);
        r.set("영역", s.zone);
        out.push_back(r);
    }
    return out;
}

}  // namespace

static bool scene_ds(PageHarness& h, const QString& out) {
    bool ok = true;
    // No sample row has the session asked for here, which makes this the day with one session
    // missing. The script is built once and reused for both looks.
    const std::string script = pelamir::ds_script(pelamir::build_ds_view(sample(), DAY, "NXT 탑픽").payload);
    for (const bool dark : {true, false}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        h.js(dark ? QStringLiteral("setTheme(true,true)") : QStringLiteral("setTheme(false,true)"));
        h.js(QStringLiteral("document.querySelector('[data-t=\"당일강세\"]').click()"));
        // Sent again in each pass, because the dark pass ends by switching the tab to its no-data
        // view.
        h.js(QString::fromStdString(script));
        ok &= shoot(h, out + QStringLiteral("/ds-folded-%1.png").arg(look));
        // The folded and unfolded shots differ by this one click, so the folded one has to be
        // taken first.
        h.js(QStringLiteral("document.getElementById('dsFold').click()"));
        ok &= shoot(h, out + QStringLiteral("/ds-unfolded-%1.png").arg(look));
        // Comes last in the pass, since it replaces the rows the other two shots need.
        h.js(QString::fromUtf8(pelamir::DS_EMPTY_SCRIPT));
        ok &= shoot(h, out + QStringLiteral("/ds-empty-%1.png").arg(look));
    }
    return ok;
}

static const pagetest::ShotScene registered("ds", scene_ds);

