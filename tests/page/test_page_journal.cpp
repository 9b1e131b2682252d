// The trading journal popup in QtWebEngine: the calendar and its offsets, the
// recent list, the captured stocks, the memo box, saving through the bridge
// (success shown only once the program has written it) and what bad journal
// text leaves.

#include <QApplication>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"

using pagetest::js_str;
using pagetest::PageHarness;

namespace {

// Fixes the page's "now"; `new Date(...)` with arguments is untouched.
QString fixNow(int y, int m, int d, int hh = 15, int mm = 7) {
    return QStringLiteral(
               "(function(){var R=window._RealDate||Date;window._RealDate=R;var t=new R(%1,%2,%3,%4,%5,0).getTime();"
               "function D(){if(arguments.length===0)return new R(t);"
               "return new (Function.prototype.bind.apply(R,[null].concat([].slice.call(arguments))))();}"
               "D.prototype=R.prototype;D.now=function(){return t};D.UTC=R.UTC;D.parse=R.parse;window.Date=D;})()")
        .arg(y)
        .arg(m - 1)
        .arg(d)
        .arg(hh)
        .arg(mm);
}

}  // namespace

class TestPageJournal : public QObject {
    Q_OBJECT

    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    QStringList texts(const QString& selector) { return h->texts(selector); }
    QStringList calls() {
        if (!h->flushBridge()) qWarning("bridge calls did not arrive");
        QStringList c = h->bridge().calls;
        h->bridge().clear();
        return c;
    }
    void preload(const QString& journalJson) { js(QStringLiteral("_jnlPreload(%1)").arg(js_str(journalJson))); }
    // The day cells after the blanks, and the blanks.
    int blanks() { return js("document.querySelectorAll('.jnl-day.blank').length").toInt(); }
    QStringList days() { return texts(".jnl-day:not(.blank) .jnl-num"); }

private slots:
    void initTestCase() { h = new PageHarness; }
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    void init() {
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        js(fixNow(2025, 3, 14));
        h->bridge().clear();
        h->bridge().saveSucceeds = true;
    }
    void cleanup() {
        QCOMPARE(h->page()->errors, QStringList());
        QCOMPARE(h->page()->alerts, QStringList());
    }

    // An empty journal: today selected, no dots, no list, an empty box; the
    // popup asks the program for a fresh copy.
    void opensOnToday() {
        js("openJournal()");
        QCOMPARE(calls(), QStringList{"onLoadJournal()"});
        QCOMPARE(str("jnlOverlay.className"), QString("jnl-overlay open"));
        QCOMPARE(str("document.querySelector('.jnl-title').textContent"), QString("트레이딩 일지"));
        QCOMPARE(str("document.querySelector('.jnl-cal-label').textContent"), QString("2025년 3월"));
        QCOMPARE(str("document.querySelector('.jnl-date').textContent"), QString("2025년 3월 14일"));
        QCOMPARE(texts(".jnl-day.sel .jnl-num"), QStringList{"14"});
        QCOMPARE(js("document.querySelectorAll('.jnl-day.memo').length").toInt(), 0);
        QCOMPARE(str("jnlRecent.textContent"), QString());
        QCOMPARE(str("jnlMemo.value"), QString());
        QCOMPARE(str("jnlMemo.placeholder"), QString("오늘 시장 상황, 내 매매, 느낀 점을 자유롭게 기록하세요..."));
        QCOMPARE(js("jnlMemo.rows").toInt(), 9);
        QCOMPARE(str("jnlSavedAt.textContent"), QString());
        QCOMPARE(texts(".jnl-wd"), (QStringList{"월", "화", "수", "목", "금", "토", "일"}));
        QCOMPARE(str("document.querySelector('.jnl-legend').textContent"), QString("메모 있는 날"));
        QCOMPARE(str("document.querySelector('.jnl-recent-head').textContent"), QString("최근 일지"));
        QCOMPARE(str("document.querySelector('.jnl-chips').textContent"), QString("이날 포착 종목 없음"));
        // The backdrop does not close it; "✕" does.
        js("jnlOverlay.click()");
        QCOMPARE(str("jnlOverlay.className"), QString("jnl-overlay open"));
        js("jnlClose.click()");
        QCOMPARE(str("jnlOverlay.className"), QString("jnl-overlay"));
        // Without the bridge it draws and asks nothing.
        js("window.__B=B;B=null;openJournal();B=window.__B;");
        QCOMPARE(calls(), QStringList());
    }

    // Monday first: the 1st's weekday gives the blanks; the days of the month follow.
    void calendar_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("days");
        QTest::newRow("starts on a Sunday") << 2025 << 6 << 6 << 30;
        QTest::newRow("starts on a Monday") << 2024 << 7 << 0 << 31;
        QTest::newRow("starts on a Saturday") << 2025 << 3 << 5 << 31;
        QTest::newRow("leap February") << 2024 << 2 << 3 << 29;
        QTest::newRow("plain February") << 2025 << 2 << 5 << 28;
        QTest::newRow("February of 2100") << 2100 << 2 << 0 << 28;
    }
    void calendar() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, blanks);
        QFETCH(int, days);
        js(QStringLiteral("openJournal();_jnlYear=%1;_jnlMonth=%2;_jnlRender()").arg(year).arg(month - 1));
        QCOMPARE(this->blanks(), blanks);
        const QStringList d = this->days();
        QCOMPARE(d.size(), days);
        QCOMPARE(d.first(), QString("1"));
        QCOMPARE(d.last(), QString::number(days));
        // Saturday and Sunday columns are weekend cells.
        const QVariantList we = js("[].map.call(document.querySelectorAll('.jnl-day'),function(c){"
                                   "return c.classList.contains('we')})").toList();
        for (int i = 0; i < we.size(); ++i)
            if (i >= blanks) QCOMPARE(we[i].toBool(), i % 7 >= 5);
    }

    void monthMoves() {
        js("openJournal();_jnlYear=2025;_jnlMonth=0;_jnlRender()");
        js("jnlPrev.click()");
        QCOMPARE(str("document.querySelector('.jnl-cal-label').textContent"), QString("2024년 12월"));
        js("jnlNext.click();jnlNext.click()");
        QCOMPARE(str("document.querySelector('.jnl-cal-label').textContent"), QString("2025년 2월"));
        js("_jnlMonth=11;_jnlRender();jnlNext.click()");
        QCOMPARE(str("document.querySelector('.jnl-cal-label').textContent"), QString("2026년 1월"));
        QCOMPARE(str("_jnlSel"), QString("2025-03-14"));  // moving the month keeps the chosen day
        // A day of the month shown is chosen by a click.
        js("document.querySelector('.jnl-day[data-d=\"2026-01-05\"]').click()");
        QCOMPARE(str("_jnlSel"), QString("2026-01-05"));
        QCOMPARE(str("document.querySelector('.jnl-date').textContent"), QString("2026년 1월 5일"));
        QCOMPARE(str("document.querySelector('.jnl-cal-label').textContent"), QString("2026년 1월"));
    }

    // Dots for memos that are not blank; the recent list newest first with
    // previews, tags and the chosen day marked.
    void dotsAndRecentList() {
        preload(QString::fromUtf8(
            "{\"2025-03-02\": {\"memo\": \"첫 줄\\n둘째 줄은 길어서 잘립니다\", \"savedAt\": \"09:01\"},"
            " \"2025-03-14\": {\"memo\": \"<b>&\\\"굵게\\\"</b>\"},"
            " \"2025-03-05\": {\"memo\": \"   \\n \"},"
            " \"2025-03-06\": {\"memo\": \"\", \"major\": [1, 2, 3], \"trade\": [\"a\"]},"
            " \"2025-02-27\": {\"memo\": \"😀😀😀😀😀😀😀\"},"
            " \"2025-03-07\": \"not an entry\","
            " \"2025-03-08\": {\"memo\": 5, \"major\": \"x\"}}"));
        js("openJournal()");
        QCOMPARE(texts(".jnl-day.memo .jnl-num"), (QStringList{"2", "14"}));
        QCOMPARE(texts(".jnl-item-day"), (QStringList{"03.14", "03.06", "03.02", "02.27"}));
        QCOMPARE(texts(".jnl-item-preview"),
                 (QStringList{"<b>&\"굵게\"</b>", "", "첫 줄 둘째 줄은 길어", "😀😀😀😀😀😀"}));
        QCOMPARE(texts(".jnl-item:nth-child(2) .jnl-tag"), (QStringList{"주력3", "매매1"}));
        QCOMPARE(js("jnlRecent.querySelectorAll('b').length").toInt(), 0);
        QCOMPARE(js("[].map.call(document.querySelectorAll('.jnl-item-day'),function(e){return e.style.color})").toStringList(),
                 (QStringList{"rgb(129, 140, 248)", "rgb(100, 116, 139)", "rgb(100, 116, 139)", "rgb(100, 116, 139)"}));
        QCOMPARE(str("jnlMemo.value"), QString::fromUtf8("<b>&\"굵게\"</b>"));
        QCOMPARE(str("jnlSavedAt.textContent"), QString());
        js("document.querySelectorAll('.jnl-item')[2].click()");
        QCOMPARE(str("_jnlSel"), QString("2025-03-02"));
        QCOMPARE(str("jnlMemo.value"), QString::fromUtf8("첫 줄\n둘째 줄은 길어서 잘립니다"));
        QCOMPARE(str("jnlSavedAt.textContent"), QString("마지막 저장 09:01"));
        // An entry of another shape shows nothing and breaks nothing.
        js("_jnlSelect('2025-03-07')");
        QCOMPARE(str("jnlMemo.value"), QString());
    }

    // The day's picks from the profit rows: the main zone first, then the trade zone.
    void capturedStocks() {
        js("_pfRows=[{date:'2025-03-14',name:'매매1',zone:'매매 영역'},{date:'2025-03-14',name:'<i>주력1</i>',zone:'주력 영역'},"
           "{date:'2025-03-13',name:'어제',zone:'주력 영역'},{date:'2025-03-14',name:'관찰',zone:'관찰 영역'},"
           "{date:'2025-03-14',name:'주력2',zone:'주력 영역'}]");
        js("openJournal()");
        QCOMPARE(texts(".jnl-chip"), (QStringList{"<i>주력1</i>", "주력2", "매매1"}));
        QCOMPARE(texts(".jnl-chip.major"), (QStringList{"<i>주력1</i>", "주력2"}));
        QCOMPARE(js("document.querySelectorAll('.jnl-chips i').length").toInt(), 0);
        js("_jnlSelect('2025-03-12')");
        QCOMPARE(str("document.querySelector('.jnl-chips').textContent"), QString("이날 포착 종목 없음"));
    }

    // The popup opens centred and keeps its top edge while a day with more
    // stock chips (wrapping onto more lines) makes it taller; reopened, it
    // is centred again.
    void topEdgeStaysWhenChipsWrap() {
        QStringList rows;
        for (int i = 0; i < 40; ++i)
            rows << QStringLiteral("{date:'2025-03-13',name:'긴종목이름%1',zone:'%2'}").arg(i).arg(i % 2 ? "매매 영역" : "주력 영역");
        js("_pfRows=[" + rows.join(',') + "]");
        js("openJournal()");  // today, 03-14: no chips
        const QString box = "(function(){var r=document.querySelector('#jnlOverlay .jnl-popup').getBoundingClientRect();"
                            "return [Math.round(r.top),Math.round(r.height),Math.round(r.bottom)];})()";
        const QVariantList opened = js(box).toList();
        QCOMPARE(opened[0].toInt(), (820 - opened[1].toInt()) / 2);  // centred (within rounding)
        js("_jnlSelect('2025-03-13')");
        QVERIFY(js("document.querySelector('.jnl-chips').getBoundingClientRect().height").toDouble() > 60);  // wrapped
        const QVariantList grown = js(box).toList();
        QCOMPARE(grown[0].toInt(), opened[0].toInt());
        QVERIFY(grown[1].toInt() > opened[1].toInt());
        QVERIFY(grown[2].toInt() <= 820);
        js("_jnlSelect('2025-03-14')");
        QCOMPARE(js(box).toList()[0].toInt(), opened[0].toInt());
        js("closeJournal();_jnlSel='2025-03-13';openJournal();_jnlSelect('2025-03-13');closeJournal();openJournal()");
        QCOMPARE(js(box).toList()[0].toInt(), opened[0].toInt());
    }

    // A save hands the memo to the program as typed; the saved time shows
    // once the program has written it.
    void saving() {
        js("openJournal()");
        calls();
        const QString memo = QString::fromUtf8("<script>alert(1)</script> \"인용\" 'a' &amp;\n둘째 줄\n😀𠀀");
        js(QStringLiteral("jnlMemo.value=%1;jnlSaveBtn.click()").arg(js_str(memo)));
        QCOMPARE(calls(), QStringList{"onSaveJournal(2025-03-14, " + memo + ")"});
        QTRY_COMPARE(str("jnlSavedAt.textContent"), QString("마지막 저장 15:07"));
        QCOMPARE(str("_jnlData['2025-03-14'].savedAt"), QString("15:07"));
        QCOMPARE(str("_jnlData['2025-03-14'].memo"), memo);
        // The save does not redraw; the next drawing shows the dot and the item.
        QCOMPARE(js("document.querySelectorAll('.jnl-day.memo').length").toInt(), 0);
        js("_jnlRender()");
        QCOMPARE(texts(".jnl-day.memo .jnl-num"), QStringList{"14"});
        QCOMPARE(str("jnlMemo.value"), memo);
        QCOMPARE(js("jnlOverlay.querySelectorAll('script').length").toInt(), 0);

        // An empty memo is stored too: saved time, but no dot and no item.
        js("_jnlSelect('2025-03-13');jnlMemo.value='';jnlSaveBtn.click()");
        QCOMPARE(calls(), QStringList{"onSaveJournal(2025-03-13, )"});
        QTRY_COMPARE(str("jnlSavedAt.textContent"), QString("마지막 저장 15:07"));
        js("_jnlRender()");
        QCOMPARE(texts(".jnl-day.memo .jnl-num"), QStringList{"14"});
        QCOMPARE(texts(".jnl-item-day"), QStringList{"03.14"});
        PageHarness::pause(100);
    }

    // A save the program could not write says so and keeps the day's earlier
    // saved time; the memo stays in the page.
    void failedSave() {
        preload("{\"2025-03-14\": {\"memo\": \"old\", \"savedAt\": \"09:30\"}}");
        js("openJournal()");
        calls();
        h->bridge().saveSucceeds = false;
        js("jnlMemo.value='new';jnlSaveBtn.click()");
        QCOMPARE(calls(), QStringList{"onSaveJournal(2025-03-14, new)"});
        QTRY_COMPARE(str("jnlSavedAt.textContent"), QString("저장 실패"));
        QCOMPARE(str("jnlSavedAt.className"), QString("jnl-saved fail"));
        QCOMPARE(str("_jnlData['2025-03-14'].savedAt"), QString("09:30"));
        QCOMPARE(str("_jnlData['2025-03-14'].memo"), QString("new"));
        // A first save of a day that fails leaves it without a saved time.
        js("_jnlSelect('2025-03-10');jnlMemo.value='x';jnlSaveBtn.click()");
        QTRY_COMPARE(str("jnlSavedAt.textContent"), QString("저장 실패"));
        QCOMPARE(str("typeof _jnlData['2025-03-10'].savedAt"), QString("undefined"));
        js("_jnlRender()");
        QCOMPARE(str("jnlSavedAt.textContent"), QString());
        // The next good save clears the failure.
        h->bridge().saveSucceeds = true;
        js("jnlSaveBtn.click()");
        QTRY_COMPARE(str("jnlSavedAt.textContent"), QString("마지막 저장 15:07"));
        QCOMPARE(str("jnlSavedAt.className"), QString("jnl-saved"));
        QCOMPARE(calls(), (QStringList{"onSaveJournal(2025-03-10, x)", "onSaveJournal(2025-03-10, x)"}));
        // Without the bridge the memo lives in the page only.
        js("window.__B=B;B=null;jnlMemo.value='offline';jnlSaveBtn.click();B=window.__B;");
        QCOMPARE(str("jnlSavedAt.textContent"), QString("마지막 저장 15:07"));
        QCOMPARE(calls(), QStringList());
    }

    // Journal text handed over by the program: only an object is a journal.
    void journalText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("data");
        QTest::newRow("object") << "{\"2025-03-14\": {\"memo\": \"a\"}}" << "{\"2025-03-14\":{\"memo\":\"a\"}}";
        QTest::newRow("empty") << "{}" << "{}";
        QTest::newRow("not JSON") << "{\"2025-03-14\": " << "{}";
        QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "{\"a\":1}" << "{}";
        QTest::newRow("null") << "null" << "{}";
        QTest::newRow("zero") << "0" << "{}";
        QTest::newRow("empty text") << "\"\"" << "{}";
        QTest::newRow("list") << "[1,2]" << "{}";
        QTest::newRow("number") << "5" << "{}";
        QTest::newRow("nothing") << "" << "{}";
    }
    void journalText() {
        QFETCH(QString, text);
        QFETCH(QString, data);
        js(QStringLiteral("_jnlPreload(%1)").arg(js_str(text)));
        QCOMPARE(str("JSON.stringify(_jnlData)"), data);
        QCOMPARE(js("!!document.getElementById('jnlOverlay')").toBool(), false);  // the preload draws nothing
        js(QStringLiteral("_jnlSetData(%1)").arg(js_str(text)));
        QCOMPARE(str("JSON.stringify(_jnlData)"), data);
        js("openJournal()");  // and the popup opens on it
        QCOMPARE(str("jnlOverlay.className"), QString("jnl-overlay open"));
    }

    // A load's answer redraws only an open popup; the text is what the
    // program sends: one ASCII literal with surrogate pairs.
    void loadAnswer() {
        js("_jnlSetData(\"{\\\"2025-03-14\\\": {\\\"memo\\\": \\\"\\ub9e4\\uc218 \\ud83d\\ude00\\\\n2\\\"}}\")");
        QCOMPARE(js("!!document.getElementById('jnlOverlay')").toBool(), false);
        js("openJournal()");
        QCOMPARE(str("jnlMemo.value"), QString::fromUtf8("매수 😀\n2"));
        js("jnlMemo.value='typed, not saved';_jnlSetData('{\"2025-03-14\": {\"memo\": \"from the file\"}}')");
        QCOMPARE(str("jnlMemo.value"), QString("from the file"));
        js("closeJournal();_jnlSetData('{}')");
        QCOMPARE(str("jnlMemo.value"), QString("from the file"));  // closed: only the copy changes
        QCOMPARE(str("JSON.stringify(_jnlData)"), QString("{}"));
        js("openJournal()");
        QCOMPARE(str("jnlMemo.value"), QString());
    }

    void bothLooks() {
        js("openJournal()");
        QCOMPARE(str("getComputedStyle(document.querySelector('.jnl-popup')).backgroundColor"), QString("rgb(14, 16, 24)"));
        QCOMPARE(str("getComputedStyle(document.querySelector('.jnl-popup')).width"), QString("900px"));
        QCOMPARE(str("getComputedStyle(jnlOverlay).backgroundColor"), QString("rgba(0, 0, 0, 0.65)"));
        js("setTheme(false,true)");
        QCOMPARE(str("getComputedStyle(document.querySelector('.jnl-popup')).backgroundColor"), QString("rgb(248, 249, 252)"));
        QCOMPARE(str("getComputedStyle(document.querySelector('.jnl-date')).fontSize"), QString("14px"));
        QCOMPARE(str("getComputedStyle(jnlMemo).lineHeight"), QString("23.4px"));
        QVERIFY(js("parseInt(getComputedStyle(jnlMemo).height)>=240").toBool());
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestPageJournal, QApplication)
#include "test_page_journal.moc"
