// The today tab in QtWebEngine: the two numbered accordion panels from the
// builder's payload, their cells, the no-data text, store text shown as text,
// and the support-line button handing its row's values over.

#include <QApplication>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"
#include "views/today_view.h"

using pagetest::js_str;
using pagetest::PageHarness;
using pelamir::PickRow;

namespace {

PickRow pick(const std::string& day, const std::string& name, const std::string& zone, const std::string& pts,
             const std::string& size = "중소형", const std::string& code = "000001") {
    PickRow r;
    for (const std::string& c : pelamir::CSV_HEADERS) r.set(c, std::string());
    r.set("저장일", day);
    r.set("종목코드", code);
    r.set("종목명", name);
    r.set("종가", "10000");
    r.set("등락률", "5.23%");
    r.set("총점", pts);
    r.set("영역", zone);
    r.set("규모", size);
    r.set("1차엣지", "9700");
    r.set("2차엣지", "9400");
    return r;
}

QString script(const std::vector<PickRow>& rows) {
    return QString::fromStdString(pelamir::today_script(pelamir::build_today_payload(rows)));
}

}  // namespace

class TestPageToday : public QObject {
    Q_OBJECT

    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    QStringList texts(const QString& selector) { return h->texts(selector); }
    // Whether each panel's body is shown, in order.
    QStringList shown() {
        return js("[].map.call(document.querySelectorAll('#tdAccWrap .td-body'),function(b){"
                  "return getComputedStyle(b).display==='none'?'closed':'open';})")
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
        js("document.querySelector('[data-t=\"오늘의 관심종목\"]').click()");
    }
    void cleanup() {
        QCOMPARE(h->page()->errors, QStringList());
        QCOMPARE(h->page()->alerts, QStringList());
    }

    // The empty store's fixed script, a store whose only qualifying picks are
    // day-2 picks, and a newest day without any: the centred no-data text.
    void noData_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("empty store") << QString::fromUtf8(pelamir::TODAY_EMPTY_SCRIPT);
        QTest::newRow("only day-2 picks")
            << script({pick("2025-03-07", "n", "관찰 영역", "6"), pick("2025-03-06", "o", "주력 영역", "6")});
        QTest::newRow("nothing qualifies") << script({pick("2025-03-07", "n", "관찰 영역", "6")});
    }
    void noData() {
        QFETCH(QString, script);
        js(::script({pick("2025-03-07", "a", "주력 영역", "6")}));  // something to replace
        js(script);
        QCOMPARE(texts("#tdAccWrap > *"), QStringList{"저장된 데이터가 없습니다."});
        QCOMPARE(str("getComputedStyle(document.querySelector('.td-empty')).textAlign"), QString("center"));
    }

    // Two panels (the day-2 section is sent but not shown), numbered in the
    // order shown, every one closed; a head opens and closes its own panel
    // and a rebuild closes them all again.
    void panels() {
        std::vector<PickRow> rows = {
            pick("2025-03-07", "r1", "주력 영역", "6"), pick("2025-03-07", "r2", "비매매 영역", "5"),
            pick("2025-03-07", "c1", "매매 영역", "4"), pick("2025-03-07", "c2", "주력 영역", "3", "대형"),
        };
        for (int i = 0; i < 3; ++i) rows.push_back(pick("2025-03-06", "day2", "주력 영역", "2"));
        js(script(rows));
        QCOMPARE(texts(".td-num"), (QStringList{"1", "2"}));
        QCOMPARE(texts(".td-title"), (QStringList{"상승 기대 종목2개", "종가베팅 결과체크3개"}));
        QCOMPARE(texts(".td-cnt"), (QStringList{"2개", "3개"}));
        QCOMPARE(texts(".td-sub"), (QStringList{"전일 점수가 높았던 종목 중 상승 흐름이 이어질 가능성을 확인합니다.",
                                                "전일 매수 종목의 1일차 흐름과 수익 여부를 확인합니다."}));
        QCOMPARE(texts(".td-check .td-nm-t"), (QStringList{"c2", "r1", "c1"}));
        QVERIFY(!str("document.getElementById('tdAccWrap').textContent").contains("day2"));
        QCOMPARE(shown(), (QStringList{"closed", "closed"}));
        QCOMPARE(str("getComputedStyle(document.querySelectorAll('.td-arrow')[1]).transform"), QString("none"));

        js("document.querySelectorAll('.td-head')[1].click()");
        QCOMPARE(shown(), (QStringList{"closed", "open"}));
        PageHarness::pause(400);  // the arrow's turn
        QCOMPARE(str("getComputedStyle(document.querySelectorAll('.td-arrow')[1]).transform"),
                 QString("matrix(-1, 1.22465e-16, -1.22465e-16, -1, 0, 0)"));
        js("document.querySelectorAll('.td-head')[0].click()");
        QCOMPARE(shown(), (QStringList{"open", "open"}));
        js("document.querySelectorAll('.td-head')[1].click()");
        QCOMPARE(shown(), (QStringList{"open", "closed"}));

        js(script(rows));
        QCOMPARE(shown(), (QStringList{"closed", "closed"}));

        // Without rise picks the close-bet section is number 1.
        js(script({pick("2025-03-07", "c", "매매 영역", "4")}));
        QCOMPARE(texts(".td-num"), QStringList{"1"});
        QCOMPARE(texts(".td-title"), QStringList{"종가베팅 결과체크1개"});
    }

    // Cells in column order; a rate with "%" in the same red whatever its
    // sign, an empty score as the low badge with 0, an empty price as an
    // empty cell; the name lines and the table rows at the same heights.
    void cells() {
        PickRow neg = pick("2025-03-07", "음수", "주력 영역", "6", "대형");
        neg.set("등락률", "-1.5%");
        PickRow blank = pick("2025-03-07", "빈칸", "매매 영역", "", "중형");
        blank.set("등락률", "");
        blank.set("종가", "");
        PickRow other = pick("2025-03-07", "비매매", "비매매 영역", "5");
        js(script({pick("2025-03-07", "양수", "매매 영역", "5"), neg, blank, other}));
        js("document.querySelectorAll('.td-head').forEach(function(h){h.click();})");

        QCOMPARE(texts(".td-rise th"), (QStringList{"종가", "등락률", "총점", "영역", "규모"}));
        QCOMPARE(texts(".td-check th"), (QStringList{"종가", "등락률", "총점", "영역", "규모", "지지/손절선"}));
        QCOMPARE(texts(".td-rise .td-nm-t"), (QStringList{"양수", "음수", "비매매"}));
        QCOMPARE(js("[].map.call(document.querySelectorAll('.td-rise tbody tr'),function(tr){"
                    "return [].map.call(tr.cells,function(c){return c.textContent;}).join('|');})")
                     .toStringList(),
                 (QStringList{"10,000|5.23%|5|매매 영역|중소형", "10,000|-1.5%|6|주력 영역|대형",
                              "10,000|5.23%|5|비매매 영역|중소형"}));
        QCOMPARE(js("[].map.call(document.querySelectorAll('.td-check tbody tr'),function(tr){"
                    "return [].map.call(tr.cells,function(c){return c.textContent;}).join('|');})")
                     .toStringList(),
                 (QStringList{"10,000|-1.5%|6|주력 영역|대형|지지/손절선", "10,000|5.23%|5|매매 영역|중소형|지지/손절선",
                              "|%|0|매매 영역|중형|지지/손절선"}));
        // Both rates in the same red on the same pill.
        QCOMPARE(str("var c=document.querySelectorAll('.td-rise td.chg');getComputedStyle(c[0]).color+' '+getComputedStyle(c[1]).color"),
                 QString("rgb(248, 113, 113) rgb(248, 113, 113)"));
        QCOMPARE(str("getComputedStyle(document.querySelectorAll('.td-rise td.chg')[1]).fontWeight"), QString("700"));
        QCOMPARE(str("document.querySelectorAll('.td-check tbody tr')[2].cells[2].querySelector('.sc').className"),
                 QString("sc sc-l"));
        QCOMPARE(str("document.querySelectorAll('.td-rise tbody tr')[2].cells[3].querySelector('.zn').className"),
                 QString("zn zn-w"));
        // The strategy texts are not shown.
        QVERIFY(!str("document.getElementById('tdAccWrap').textContent").contains("상승기대"));

        // Name lines beside the table rows: the same top and height, header included.
        const QStringList rows = js("var out=[];document.querySelectorAll('.td-acc').forEach(function(a){"
                                    "var n=a.querySelectorAll('.td-nm-h,.td-nm'),t=a.querySelectorAll('tr');"
                                    "for(var i=0;i<t.length;i++){var x=n[i].getBoundingClientRect(),y=t[i].getBoundingClientRect();"
                                    "out.push(Math.round(x.top)+'/'+Math.round(x.height)+' '+Math.round(y.top)+'/'+Math.round(y.height));}});out")
                                     .toStringList();
        QCOMPARE(rows.size(), 8);
        for (const QString& r : rows) {
            const QStringList two = r.split(' ');
            QVERIFY2(two[0] == two[1], qPrintable(r));
        }
        QCOMPARE(rows[0].split('/')[1].split(' ')[0], QString("33"));
        QCOMPARE(rows[1].split('/')[1].split(' ')[0], QString("43"));
    }

    // Names and zones holding markup stay text; the button hands its own
    // row's values to openSupportLine as values; without a code the cell is
    // "-"; while the popup function does not exist the button does nothing.
    void supportButton() {
        const std::string evil = "<img src=x onerror=alert(1)>'\"\\";
        PickRow a = pick("2025-03-07", evil, "주력 영역", "3", "대형", "005930");
        a.set("2차엣지", "");
        PickRow b = pick("2025-03-07", "<b>코드없음</b>", "매매 영역", "3", "중소형", "");
        js(script({a, b}));
        js("document.querySelector('.td-head').click()");
        QCOMPARE(js("document.querySelectorAll('#tdAccWrap img, #tdAccWrap b').length").toInt(), 0);
        QCOMPARE(texts(".td-check .td-nm-t"), (QStringList{QString::fromStdString(evil), "<b>코드없음</b>"}));
        QCOMPARE(texts(".td-check td.td-sl"), (QStringList{"지지/손절선", "-"}));
        QCOMPARE(js("document.querySelectorAll('.td-check td.td-sl button').length").toInt(), 1);

        js("document.querySelector('.td-check .edge-btn').click()");  // no popup yet: nothing happens
        PageHarness::pause(50);

        js("window._slCalls=[];window.openSupportLine=function(){window._slCalls.push([].slice.call(arguments));}");
        js("document.querySelector('.td-check .edge-btn').click()");
        QCOMPARE(js("JSON.stringify(window._slCalls)").toString(),
                 QString::fromUtf8("[[\"005930\",\"<img src=x onerror=alert(1)>'\\\"\\\\\",\"주력 영역\",\"9700\",\"\"]]"));
        QCOMPARE(js("document.querySelector('.td-check .edge-btn').hasAttribute('onclick')").toBool(), false);
        js("delete window.openSupportLine");
        h->bridge().clear();
        js("document.querySelector('.td-check .edge-btn').click()");
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, QStringList{});
    }

    // A payload missing its rows, and rows before any header or of unknown
    // shape, draw what they can.
    void looseShapes() {
        js("updateToday(JSON.stringify({summary:'x'}))");
        QCOMPARE(texts("#tdAccWrap > *"), QStringList{"저장된 데이터가 없습니다."});
        js("updateToday(JSON.stringify({rows:[{type:'row',name:'고아'},null,7,{type:'section',label:'상승 기대'},"
           "{type:'sep'},{type:'row',name:'a'},{type:'section',label:'기타'},{type:'row',name:'b'}]}))");
        QCOMPARE(texts(".td-nm-t"), QStringList{"a"});
        QCOMPARE(texts(".td-num"), QStringList{"1"});
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestPageToday, QApplication)
#include "test_page_today.moc"
