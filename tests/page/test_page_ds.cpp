// The strong-stock tab in QtWebEngine: the no-data view, the session bar's
// unavailable and active buttons and their clicks, the nine-column table from
// the builder's payload with its starred main-zone rows, the fold after five
// rows, the overlays, and store text shown as text.

#include <QApplication>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"
#include "views/ds_view.h"

using pagetest::js_str;
using pagetest::PageHarness;
using pelamir::DsRow;

namespace {

const char* const TODAY = "2026-03-09";

DsRow ds(const std::string& session, const std::string& name, const std::string& zone, const std::string& rate = "5.23",
         const std::string& day = TODAY) {
    DsRow r;
    for (const std::string& c : pelamir::DS_CSV_HEADERS) r.set(c, std::string());
    r.set("날짜", day);
    r.set("시간대", session);
    r.set("종목명", name);
    r.set("현재가", "71200");
    r.set("등락률", rate);
    r.set("거래대금억", "12345.5");
    r.set("시가총액억", "4250000");
    r.set("등락점수", "3");
    r.set("거래점수", "2");
    r.set("총점", "5");
    r.set("영역", zone);
    return r;
}

QString script(const std::vector<DsRow>& rows, const std::string& session = "NXT 탑픽") {
    return QString::fromStdString(pelamir::ds_script(pelamir::build_ds_view(rows, TODAY, session).payload));
}

}  // namespace

class TestPageDs : public QObject {
    Q_OBJECT

    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    QStringList texts(const QString& selector) { return h->texts(selector); }
    // Each session button as "name:classes".
    QStringList buttons() {
        return js("[].map.call(document.querySelectorAll('#dsSess button'),function(b){return b.textContent+':'+b.className;})")
            .toStringList();
    }
    QStringList visibleNames() {
        return js("[].filter.call(document.querySelectorAll('#dsB tr'),function(r){return getComputedStyle(r).display!=='none';})"
                  ".map(function(r){return r.getAttribute('data-nm');})")
            .toStringList();
    }

private slots:
    void initTestCase() { h = new PageHarness; }
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    void init() {
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        js("document.querySelector('[data-t=\"당일강세\"]').click()");
        QVERIFY(h->flushBridge());
        h->bridge().clear();
    }
    void cleanup() {
        QCOMPARE(h->page()->errors, QStringList());
        QCOMPARE(h->page()->alerts, QStringList());
    }

    // The fixed no-data script: the date line says so, every button is
    // unavailable and none active, the table has its header and no rows.
    void noData() {
        js(script({ds("NXT 탑픽", "a", "주력")}));  // something to replace
        js(QString::fromUtf8(pelamir::DS_EMPTY_SCRIPT));
        QCOMPARE(str("document.getElementById('dsDate').textContent"), QString("오늘 데이터 없음"));
        QCOMPARE(buttons(), (QStringList{"NXT 탑픽:ss-b d", "오전장 탑픽:ss-b d", "오후장 탑픽:ss-b d"}));
        QCOMPARE(texts("#dsH th"), (QStringList{"종목명", "현재가", "등락률", "시가총액(억)", "거래대금(억)", "등락점수",
                                                "거래점수", "총점", "영역"}));
        QCOMPARE(js("document.getElementById('dsB').rows.length").toInt(), 0);
        QCOMPARE(js("document.getElementById('dsFold')===null").toBool(), true);
        QCOMPARE(str("document.querySelectorAll('#dsTw .rt-ov').length"), QString("0"));
        js("updateDs(JSON.stringify({dateLabel:'',sessions:[],available:[],rows:[]}))");
        QCOMPARE(str("document.getElementById('dsDate').textContent"), QString("-"));
    }

    // Unavailable and active states, as the builder decides them: the chosen
    // session without rows falls back to the first available one; a name
    // outside the list is shown while all three buttons are unavailable.
    void sessionButtons_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("fallback from NXT")
            << script({ds("오전장 탑픽", "am", "관찰"), ds("오후장 탑픽", "pm", "관찰")})
            << QStringList{"NXT 탑픽:ss-b d", "오전장 탑픽:ss-b a", "오후장 탑픽:ss-b"} << QStringList{"am"};
        QTest::newRow("chosen and available")
            << script({ds("오전장 탑픽", "am", "관찰"), ds("오후장 탑픽", "pm", "관찰")}, "오후장 탑픽")
            << QStringList{"NXT 탑픽:ss-b d", "오전장 탑픽:ss-b", "오후장 탑픽:ss-b a"} << QStringList{"pm"};
        QTest::newRow("only an unknown name")
            << script({ds("장외 탑픽", "x", "관찰")})
            << QStringList{"NXT 탑픽:ss-b d", "오전장 탑픽:ss-b d", "오후장 탑픽:ss-b d"} << QStringList{"x"};
        QTest::newRow("active and unavailable at once")
            << "updateDs(JSON.stringify({dateLabel:'2026-03-09',sessions:['NXT 탑픽','오전장 탑픽','오후장 탑픽'],"
               "available:['오후장 탑픽'],activeSession:'NXT 탑픽',rows:[],summary:''}))"
            << QStringList{"NXT 탑픽:ss-b a d", "오전장 탑픽:ss-b d", "오후장 탑픽:ss-b"} << QStringList{};
    }
    void sessionButtons() {
        QFETCH(QString, script);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, names);
        js(script);
        QCOMPARE(this->buttons(), buttons);
        QCOMPARE(visibleNames(), names);
    }

    // An available button reports its session; an unavailable one is faint
    // and takes no pointer: what lies under its centre is not the button.
    void sessionClicks() {
        js(script({ds("오전장 탑픽", "am", "관찰"), ds("오후장 탑픽", "pm", "관찰")}));
        js("document.querySelectorAll('#dsSess button')[2].click()");
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, QStringList{"onDsSessionChanged(오후장 탑픽)"});
        const QString under = "(function(i){var b=document.querySelectorAll('#dsSess button')[i];var r=b.getBoundingClientRect();"
                              "return document.elementFromPoint(r.left+r.width/2,r.top+r.height/2)===b;})(%1)";
        QCOMPARE(js(under.arg(0)).toBool(), false);
        QCOMPARE(js(under.arg(1)).toBool(), true);
        QCOMPARE(str("getComputedStyle(document.querySelectorAll('#dsSess button')[0]).opacity"), QString("0.3"));
        // Three equal shares of the bar, 16 px apart, padded 14 by 20.
        const QVariantList w = js("[].map.call(document.querySelectorAll('#dsSess button'),function(b){"
                                  "var r=b.getBoundingClientRect();return [r.left,r.width];})").toList();
        QCOMPARE(w.size(), 3);
        const double w0 = w[0].toList()[1].toDouble();
        for (int i = 1; i < 3; ++i) {
            QVERIFY(qAbs(w[i].toList()[1].toDouble() - w0) < 1);
            QVERIFY(qAbs(w[i].toList()[0].toDouble() - w[i - 1].toList()[0].toDouble() - w0 - 16) < 1);
        }
        QCOMPARE(str("getComputedStyle(document.querySelector('.ss-b')).padding"), QString("14px 20px"));
    }

    // Eight rows: five shown and the toggle below the table offers the other
    // three; it unfolds and folds again. A later session of five rows shows
    // no toggle.
    void foldsAfterFive() {
        std::vector<DsRow> rows;
        for (int i = 0; i < 8; ++i) rows.push_back(ds("NXT 탑픽", "s" + std::to_string(i), i < 2 || i == 6 ? "주력" : "관찰"));
        for (int i = 0; i < 5; ++i) rows.push_back(ds("오전장 탑픽", "m" + std::to_string(i), "관찰"));
        js(script(rows));
        QCOMPARE(visibleNames(), (QStringList{"s0", "s1", "s2", "s3", "s4"}));
        QCOMPARE(str("document.getElementById('dsFold').textContent"), QString("▼ 나머지 3개 더보기"));
        QCOMPARE(str("document.getElementById('dsFold').parentElement.id"), QString("dsTw"));
        js("document.getElementById('dsFold').click()");
        QCOMPARE(visibleNames().size(), 8);
        QCOMPARE(str("document.getElementById('dsFold').textContent"), QString("접기"));
        // An unfolded main-zone row gets its border over it.
        QCOMPARE(js("(function(){var o=document.querySelector('#dsTw .rt-ov[data-ovkey=\"s6|rt-major\"][data-ovtype=\"border\"]');"
                    "var r=document.querySelectorAll('#dsB tr')[6].getBoundingClientRect(),b=o.getBoundingClientRect();"
                    "return Math.abs(r.top-b.top)<1&&Math.abs(r.height-b.height)<1&&b.height>0;})()")
                     .toBool(),
                 true);
        js("document.getElementById('dsFold').click()");
        QCOMPARE(visibleNames().size(), 5);
        QCOMPARE(str("document.getElementById('dsFold').textContent"), QString("▼ 나머지 3개 더보기"));

        js(script(rows, "오전장 탑픽"));
        QCOMPARE(visibleNames().size(), 5);
        QCOMPARE(str("getComputedStyle(document.getElementById('dsFold')).display"), QString("none"));
    }

    // The cells of a main-zone and a watch row: the star and the tint only
    // for 주력, price and amounts grouped, the rate with its sign, scores as
    // sent, the total as a badge, both zones on the neutral badge; an empty
    // rate and total still draw.
    void cells() {
        js(script({ds("NXT 탑픽", "강세주", "주력", "5.23%"), ds("NXT 탑픽", "관찰주", "관찰", "")}));
        QCOMPARE(str("document.getElementById('dsDate').textContent"), QString(TODAY));
        QCOMPARE(js("[].map.call(document.querySelectorAll('#dsB tr'),function(r){return [r.className,"
                    "[].map.call(r.cells,function(c){return c.textContent;}).join('|')].join(' / ');})")
                     .toStringList(),
                 (QStringList{"rt-major / ★강세주|71,200|+5.23%|4,250,000|12,345.5|3|2|5|주력",
                              " / 관찰주|71,200|+%|4,250,000|12,345.5|3|2|5|관찰"}));
        QCOMPARE(texts("#dsB .major-star"), QStringList{"★"});
        QCOMPARE(texts("#dsB span.zn.zn-w"), (QStringList{"주력", "관찰"}));
        QCOMPARE(texts("#dsB span.sc.sc-m"), (QStringList{"5", "5"}));
        QCOMPARE(str("document.querySelector('#dsB tr td.chg span').textContent"), QString("+5.23%"));
        QCOMPARE(str("getComputedStyle(document.querySelector('#dsB tr td.nm')).fontWeight"), QString("600"));
        QCOMPARE(str("getComputedStyle(document.getElementById('dsT')).tableLayout"), QString("fixed"));
        QCOMPARE(js("parseFloat(getComputedStyle(document.getElementById('dsTw')).minHeight)").toInt(), 390);
        QCOMPARE(js("[].map.call(document.querySelectorAll('#dsH th'),function(t){return t.style.width;})").toStringList(),
                 (QStringList{"18%", "10%", "10%", "13%", "13%", "10%", "10%", "8%", "8%"}));
        js("updateDs(JSON.stringify({dateLabel:'d',sessions:['NXT 탑픽'],available:['NXT 탑픽'],activeSession:'NXT 탑픽',"
           "rows:[{name:'n',price:'',rate:'1',mcap:'0',vol:'',rs:'',vs:'',pts:'',zone:''}]}))");
        QCOMPARE(js("[].map.call(document.querySelectorAll('#dsB td'),function(c){return c.textContent;})").toStringList(),
                 (QStringList{"n", "", "+1%", "0", "", "", "", "0", ""}));
    }

    // The main-zone rows carry the border and the sweep, keyed by the name;
    // a redraw without them removes theirs.
    void overlays() {
        js(script({ds("NXT 탑픽", "가", "주력"), ds("NXT 탑픽", "나", "관찰"), ds("NXT 탑픽", "다", "주력")}));
        QCOMPARE(js("[].map.call(document.querySelectorAll('#dsTw .rt-ov'),function(o){"
                    "return o.getAttribute('data-ovkey')+' '+o.getAttribute('data-ovtype');}).sort()")
                     .toStringList(),
                 (QStringList{"가|rt-major border", "가|rt-major scan", "다|rt-major border", "다|rt-major scan"}));
        js(script({ds("NXT 탑픽", "나", "관찰")}));
        QCOMPARE(str("document.querySelectorAll('#dsTw .rt-ov').length"), QString("0"));
    }

    // Names and sessions from the store are text, never markup.
    void textStaysText() {
        const std::string evil = "<img src=x onerror=alert(1)>";
        js(script({ds(evil, evil + "\u2028'\"", "주력")}, evil));
        QCOMPARE(js("document.querySelectorAll('#dsB img, #dsSess img').length").toInt(), 0);
        QCOMPARE(str("document.querySelector('#dsB td.nm').textContent"),
                 QString::fromStdString("★" + evil + "\u2028'\""));
        QCOMPARE(str("document.querySelector('#dsB tr').getAttribute('data-nm')"),
                 QString::fromStdString(evil + "\u2028'\""));
        PageHarness::pause(100);
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestPageDs, QApplication)
#include "test_page_ds.moc"
