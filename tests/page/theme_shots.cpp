// Grabs the theme tab to PNG files for a look by eye, dark and light: the
// index bar with a fall, a rise and a flat dollar, cards with limit-up rows,
// zone badges, news lines, a long name and markup in a name.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [theme]

#include <QApplication>

#include "page/page.h"
#include "tests/page/page_harness.h"

using pagetest::js_str;
using pagetest::PageHarness;
using pagetest::shoot;

namespace {

const char* kBar = R"({"kospi": {"price": 2581.43, "chg": -12.5, "rate": -0.47},
  "kosdaq": {"price": 742.81, "chg": 3, "rate": 0.12}, "usd": {"price": 1386.5, "chg": 0, "rate": 0},
  "zone": {"major": 7, "trade": 12}})";

const char* kCards = R"J([
 {"themenm": "로봇", "smry": "휴머노이드 로봇 양산 기대감에 관련주 강세", "link": "https://news.example.com/1", "stocks": [
   {"code": "277810", "dp_nm": "레인보우로보틱스", "drate": 14.68, "price": 193700, "value": 3532},
   {"code": "108490", "dp_nm": "로보티즈", "drate": 29.97, "price": 80300, "value": 7997.2},
   {"code": "454910", "dp_nm": "두산로보틱스", "drate": 3.51, "price": 74630, "value": 1757.2},
   {"code": "950170", "dp_nm": "한빛로보틱스", "drate": -1.2, "price": 26890, "value": 979.4}]},
 {"themenm": "반도체 장비 — 이름이 아주 긴 테마는 한 줄에서 말줄임표로 잘립니다", "smry": "HBM 증설 소식에 장비주 동반 상승, 요약도 길면 잘립니다 잘립니다 잘립니다", "stocks": [
   {"code": "042700", "dp_nm": "한미반도체", "drate": 7.56, "price": 142500, "value": 6789},
   {"code": "403870", "dp_nm": "HPSP", "drate": -1.8, "price": 38050, "value": 1788.2},
   {"code": "058470", "dp_nm": "리노공업", "drate": 16.32, "price": 218200, "value": 16788.5},
   {"code": "039030", "dp_nm": "이오테크닉스", "drate": 30.0, "price": 213600, "value": 8414},
   {"code": "095340", "dp_nm": "ISC", "drate": 15.31, "price": 82330, "value": 10912.6}]},
 {"themenm": "2차전지", "smry": "리튬 가격 반등에 소재주 주목", "stocks": [
   {"code": "086520", "dp_nm": "에코프로", "drate": 3.3, "price": 101960, "value": 4448.2},
   {"code": "247540", "dp_nm": "에코프로비엠", "drate": 0, "price": 268700, "value": 7810.4}]},
 {"themenm": "방산", "stocks": [
   {"code": "012450", "dp_nm": "한화에어로스페이스", "drate": 14.29, "price": 402300, "value": 940.2},
   {"code": "079550", "dp_nm": "<b>LIG넥스원</b>", "drate": -6.1, "price": 208000, "value": 2934.7}]},
 {"themenm": "조선", "smry": "", "stocks": []},
 {"themenm": "바이오", "smry": "신약 기술이전 계약 체결", "link": "https://news.example.com/6", "stocks": [
   {"code": "028300", "dp_nm": "HLB", "drate": -0.97, "price": 94670, "value": 6363.2},
   {"code": "196170", "dp_nm": "알테오젠", "drate": 8.75, "price": 327900, "value": 7087.5}]},
 {"themenm": "일곱째 (보이지 않음)", "stocks": []}
])J";

}  // namespace

static bool scene_theme(PageHarness& h, const QString& out) {
    bool ok = true;
    h.js("activateTab(document.querySelector('#tabBar [data-t=\"테마포착\"]'))");
    // The live tab puts two of the shown codes in the trading zones.
    h.js("window._themeZoneMap={'058470': 'major', '095340': 'major', '042700': 'trade', '277810': 'trade'}");
    for (bool light : {false, true}) {
        h.js(light ? "setTheme(false)" : "setTheme(true)");
        h.js(QStringLiteral("updateTopbar(%1)").arg(js_str(QString::fromUtf8(kBar))));
        h.js(QStringLiteral("updateTheme(%1)").arg(js_str(QString::fromUtf8(kCards))));
        h.js("updateThemeRateBatch([{code: '086520', rate: -2.345, value: 4500.5, price: 99800}])");
        ok &= shoot(h, out + (light ? "/theme-light.png" : "/theme-dark.png"));
    }
    return ok;
}

static const pagetest::ShotScene registered("theme", scene_theme);

