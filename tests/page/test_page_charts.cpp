// The edge chart and support-line popups in QtWebEngine: the levels, the
// no-data views, the requests through the bridge and the 30-second repeat,
// and what the canvas is given to draw.
#include <QApplication>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"

using pagetest::js_str;
using pagetest::PageHarness;

// n candles from 09:00 on `day`, rising by 10 won each.
static QString candles(int n, const QString& day = "20261224", int base = 1000) {
    // Builds the text of a JavaScript array, ready to paste into a script. Each close is 8 above
    // its open, so every candle rises, and `t` has 12 characters: the date, then the hour and
    // minute.
    QStringList out;
    for (int i = 0; i < n; ++i) {
        // Minutes since midnight, five per candle: i = 3 gives 555, written as "0915" by the two
        // padded fields below, and i = 24 gives 660, "1100".
        const int m = 9 * 60 + 5 * i;
        out << QStringLiteral("{\"o\": %1, \"h\": %2, \"l\": %3, \"c\": %4, \"t\": \"%5%6%7\"}")
                   .arg(base + 10 * i)
                   .arg(base + 10 * i + 15)
                   .arg(base + 10 * i - 5)
                   .arg(base + 10 * i + 8)
                   .arg(day)
                   .arg(m / 60, 2, 10, QChar('0'))
                   .arg(m % 60, 2, 10, QChar('0'));
    }
    // The outer brackets matter to dayDividerAndTimeLabels, which cuts one off each of two lists
    // to join them.
    return "[" + out.join(", ") + "]";
}

// All tests share one loaded page, so popups, theme and recorded texts carry over from one test to
// the next. Qt Test runs the slots in the order declared, and replyBeforeAnyOpeningChangesNothing
// has to stay first: it checks that neither overlay exists, and the later openings create them.
class TestPageCharts : public QObject {
    Q_OBJECT
    PageHarness* h = nullptr;

    // The result is the value of the script's last expression. The scripts reach elements such as
    // edgeOverlay by their bare id, which a browser offers as a global once the element exists.
    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    // The texts the canvas was given since the last call, as "text@x,y".
    QStringList drawnTexts() {
        // Reads and empties the list in one script, so no drawing can fall between the two. Tests
        // also call this just to throw away what earlier drawings left.
        const QStringList t = js("var t=window._texts;window._texts=[];t").toStringList();
        return t;
    }
    // This empties the whole list, including the texts that do not match. A test that needs
    // several patterns from one drawing must call drawnTexts() once and filter the result.
    QStringList drawnMatching(const QRegularExpression& re) {
        QStringList out;
        for (const QString& t : drawnTexts())
            if (re.match(t).hasMatch()) out << t;
        return out;
    }

private slots:
    void initTestCase() {
        // A failed check in here makes Qt Test skip the test functions, so they can rely on a
        // loaded page and a non-null h.
        h = new PageHarness;
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        // Replacing the method on the prototype catches every 2D canvas in the page, including
        // those made later. The real fillText still runs, because some tests read pixels back. The
        // recorded x and y are the arguments as passed, before any canvas transform, rounded to
        // whole numbers.
        js("window._texts=[];var _ft=CanvasRenderingContext2D.prototype.fillText;"
           "CanvasRenderingContext2D.prototype.fillText=function(s,x,y){"
           "window._texts.push(s+'@'+Math.round(x)+','+Math.round(y));return _ft.apply(this,arguments);};");
    }
    void cleanupTestCase() {
        js("closeSupportLine();");
        delete h;
        h = nullptr;
    }
    // Runs after each test function and after each data row, so a script error in the page fails a
    // row whose own checks passed.
    void cleanup() { QVERIFY2(h->page()->errors.isEmpty(), qPrintable(h->page()->errors.join('\n'))); }

    void replyBeforeAnyOpeningChangesNothing() {
        // Both replies come while no popup has been built. They must neither create one nor raise
        // a script error, which cleanup() would report.
        js("updateEdgeChart({candles:[{o:1,h:2,l:1,c:2}],prev_h:2,prev_l:1,prev_c:1});updateSupportLine({candles:[]});");
        QCOMPARE(js("!!document.getElementById('edgeOverlay')||!!document.getElementById('supportLineOverlay')").toBool(),
                 false);
    }

    void openingAsksAndShowsTheLoadingView() {
        // Drops requests recorded earlier, so the list compared below holds just the one this
        // opening sends.
        h->bridge().clear();
        // A stock name containing markup. It must come back unchanged as text, and no img element
        // may appear in the popup.
        const QString evil = "<img src=x onerror=\"alert(1)\">";
        js("openEdgeChart('005930'," + js_str(evil) + ",'주력 영역');");
        // The recorded calls are compared only after the bridge has been flushed.
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, QStringList{"onRequestMinChart(005930)"});
        QCOMPARE(str("edgeOverlay.style.display"), QString("flex"));
        QCOMPARE(js("edgePopup.classList.contains('loaded')").toBool(), false);
        QCOMPARE(str("edgeLoadingTxt.textContent"), QString::fromUtf8("엣지 구간 계산 중..."));
        QCOMPARE(str("edgeName.textContent"), evil);
        QCOMPARE(js("edgePopup.querySelectorAll('img').length").toInt(), 0);
        // The zone's text picks its colour: this one is red, while the other zone opened below is
        // indigo. A browser gives an inline colour back in rgb() form, whatever form it was set
        // in.
        QCOMPARE(str("edgeZone.textContent+'|'+edgeZone.style.color"), QString::fromUtf8("주력 영역|rgb(248, 113, 113)"));
        QCOMPARE(str("edgeInfo.textContent"), QString::fromUtf8("5분봉"));
        QCOMPARE(str("edgeCanvas.style.display"), QString("none"));
        js("openEdgeChart('1','b','매매 영역');");
        QCOMPARE(str("edgeZone.style.color"), QString("rgb(129, 140, 248)"));
        // Two openings without a close must share one overlay. The selector counts every element
        // with the id, where getElementById would return one and hide a duplicate.
        QCOMPARE(js("document.querySelectorAll('#edgeOverlay').length").toInt(), 1);
    }

    void edgeLevels_data() {
        QTest::addColumn<QString>("prev");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The numbers fit a base of (h + l + c) / 3 + (h - l), rounded before the levels are taken
        // at 1.07 and 1.03 times it. Here 101.67 + 7 = 108.67 becomes 109, and 116.63 and 112.27
        // become 117 and 112. Without the early rounding the first would be 116.
        QTest::newRow("105/98/102") << "prev_h:105,prev_l:98,prev_c:102" << "117" << "112";
        // The base is 1150, so the levels are 1230.5 and 1184.5 and both must round up.
        QTest::newRow("1100/1000/1050: halves up") << "prev_h:1100,prev_l:1000,prev_c:1050" << "1,231" << "1,185";
        // The first candle closes at 102, the same as prev_c in the row above, so the results
        // match. Taking the last close, 101, would give a base of 108 and a first level of 116.
        QTest::newRow("prev_c 0 takes the first close") << "prev_h:105,prev_l:98,prev_c:0" << "117" << "112";
        QTest::newRow("prev_c missing") << "prev_h:105,prev_l:98" << "117" << "112";
        QTest::newRow("grouped") << "prev_h:71000,prev_l:69000,prev_c:70000" << "77,040" << "74,160";
    }
    void edgeLevels() {
        QFETCH(QString, prev);
        QFETCH(QString, first);
        QFETCH(QString, second);
        js("openEdgeChart('1','a','주력 영역');");
        // Empties the record, so the two labels counted below come from this reply alone.
        drawnTexts();
        // The second candle has no time and is still accepted.
        js("updateEdgeChart({candles:[{o:100,h:104,l:99,c:102,t:'202612240900'},{o:102,h:106,l:101,c:101}]," + prev + "});");
        QCOMPARE(str("edgeAval.textContent"), QString::fromUtf8("1차 엣지 = ") + first);
        QCOMPARE(str("edgeA107val.textContent"), QString::fromUtf8("2차 엣지 = ") + second);
        QCOMPARE(js("edgePopup.classList.contains('loaded')").toBool(), true);
        QCOMPARE(str("edgeCanvas.style.display"), QString("block"));
        // The canvas label has no " = ", unlike the text in the popup's fields. The pattern ends
        // in a blank after the name, and the first level must be drawn before the second.
        const QStringList levels = drawnMatching(QRegularExpression(QString::fromUtf8("^[12]차 엣지 ")));
        QCOMPARE(levels.size(), 2);
        QVERIFY(levels[0].startsWith(QString::fromUtf8("1차 엣지 ") + first + "@64,"));
        QVERIFY(levels[1].startsWith(QString::fromUtf8("2차 엣지 ") + second + "@64,"));
        // The loading view is taken out of the layout only after its fade, so its display is
        // checked after a wait.
        h->pause(350);
        QCOMPARE(str("edgeLoading.style.display"), QString("none"));
        // `a` is the rounded base itself, before the two levels are derived from it.
        QCOMPARE(str("edgeLevels(105,98,102).a+','+edgeLevels(1100,1000,1050).a"), QString("109,1150"));
    }

    void edgeNoData_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("text");
        // Candles are judged before the previous day's prices: the empty record lacks both and
        // gets the candle message.
        QTest::newRow("no candles") << "{candles:[],prev_h:105,prev_l:98,prev_c:102}" << "데이터 없음";
        QTest::newRow("candles missing") << "{prev_h:105,prev_l:98,prev_c:102}" << "데이터 없음";
        QTest::newRow("empty record") << "{}" << "데이터 없음";
        // One row for each way to be unusable: null, not an object, a missing price, a price that
        // is not a number, and a null price. The last needs its own case because JavaScript
        // converts null to 0, which would pass as a number.
        QTest::newRow("every candle unusable")
            << "{candles:[null,5,{o:1,h:2,l:1},{o:'x',h:2,l:1,c:1},{o:1,h:2,l:null,c:1}],prev_h:2,prev_l:1}" << "데이터 없음";
        // A previous high of 0 counts as missing, although 0 is a number.
        QTest::newRow("prev_h 0") << "{candles:[{o:1,h:2,l:1,c:2}],prev_h:0,prev_l:98,prev_c:102}" << "전일 데이터 없음";
        QTest::newRow("prev_l missing") << "{candles:[{o:1,h:2,l:1,c:2}],prev_h:105}" << "전일 데이터 없음";
        QTest::newRow("prev_h not a number") << "{candles:[{o:1,h:2,l:1,c:2}],prev_h:'<b>',prev_l:98}" << "전일 데이터 없음";
    }
    void edgeNoData() {
        QFETCH(QString, data);
        QFETCH(QString, text);
        js("openEdgeChart('1','a','주력 영역');updateEdgeChart(" + data + ");");
        QCOMPARE(str("edgeLoadingTxt.textContent"), text);
        QCOMPARE(js("edgePopup.classList.contains('loaded')").toBool(), false);
        // An empty display means no inline override, so the loading view stays up and carries the
        // message while the canvas remains hidden.
        QCOMPARE(str("edgeLoading.style.display+'|'+edgeCanvas.style.display"), QString("|none"));
        // Earlier tests filled this field on the same page, so an empty value also shows that no
        // old level is left over.
        QCOMPARE(str("edgeAval.textContent"), QString());
    }

    void unusableCandlesAreSkipped() {
        js("openEdgeChart('1','a','주력 영역');");
        drawnTexts();
        // The first candle has no low and is dropped. The last has its prices as strings and is
        // kept, so numeric text is as good as a number.
        js("updateEdgeChart({candles:[{o:1,h:2,c:1,t:'202612240900'},{o:100,h:104,l:99,c:102,t:'202612240905'},"
           "{o:'101',h:'105',l:'100',c:'103',t:'202612240910'}],prev_h:105,prev_l:98,prev_c:102});");
        // Two candles drawn, so two time labels (step 1).
        QCOMPARE(drawnMatching(QRegularExpression("^\\d\\d:\\d\\d@")).size(), 2);
    }

    void closingTheEdgeChart() {
        js("openEdgeChart('1','a','주력 영역');");
        // A click inside the popup bubbles up to the overlay, which must not take it as a click on
        // itself. Only the second click, made on the overlay directly, closes the chart.
        js("edgePopup.click();");
        QCOMPARE(str("edgeOverlay.style.display"), QString("flex"));
        js("edgeOverlay.click();");
        QCOMPARE(str("edgeOverlay.style.display"), QString("none"));
        js("openEdgeChart('1','a','주력 영역');updateEdgeChart({candles:[{o:1,h:2,l:1,c:2}],prev_h:2,prev_l:1});");
        js("edgePopup.querySelector('.edge-close').click();");
        QCOMPARE(str("edgeOverlay.style.display"), QString("none"));
        QCOMPARE(js("edgePopup.classList.contains('loaded')").toBool(), false);
        // A reply after closing goes into the hidden popup; opening starts over.
        js("updateEdgeChart({candles:[{o:1,h:2,l:1,c:2}],prev_h:2,prev_l:1});");
        QCOMPARE(str("edgeOverlay.style.display"), QString("none"));
        js("openEdgeChart('1','a','주력 영역');");
        QCOMPARE(js("edgePopup.classList.contains('loaded')").toBool(), false);
        QCOMPARE(str("edgeLoading.style.opacity+'|'+edgeAval.textContent"), QString("1|"));
        h->pause(350);  // the fade of the earlier reply does not hide the new loading view
        QCOMPARE(str("edgeLoading.style.display"), QString());
        js("closeEdgeChart();");
    }

    void supportLineRepeatsEvery30sUntilClosed() {
        js("window._iv=[];window._cleared=[];window._si=window.setInterval;window._ci=window.clearInterval;"
           "window.setInterval=function(f,ms){window._iv.push({f:f,ms:ms});return 1000+window._iv.length;};"
           "window.clearInterval=function(id){window._cleared.push(id);};");
        h->bridge().clear();
        js("openSupportLine('005930_AL','a','매매 영역','12,345원','11000');");
        QCOMPARE(js("window._slCode").toString(), QString("005930_AL"));
        // Reading a level stops at the first character that is not a digit, so "12,345원" gives 12
        // and not 12345.
        QCOMPARE(js("window._slA107+','+window._slA103").toString(), QString("12,11000"));
        QCOMPARE(str("slLoadingTxt.textContent"), QString::fromUtf8("지지/손절선 계산 중..."));
        QCOMPARE(js("window._iv.length+':'+window._iv[0].ms").toString(), QString("1:30000"));
        QCOMPARE(js("window._slTimer").toInt(), 1001);
        js("window._iv[0].f();window._iv[0].f();");
        QVERIFY(h->flushBridge());
        // One request from the opening and one from each of the two repeats run by hand. All carry
        // the code given at opening.
        QCOMPARE(h->bridge().calls, QStringList({"onRequestSupportLine(005930_AL)", "onRequestSupportLine(005930_AL)",
                                                 "onRequestSupportLine(005930_AL)"}));
        // Opening again replaces the repeat; closing stops it.
        js("openSupportLine('1','a','매매 영역','1','1');");
        // The second opening must clear id 1001 before it starts 1002, otherwise two repeats would
        // run side by side.
        QCOMPARE(js("window._cleared.join()").toString(), QString("1001"));
        js("slCloseBtn.click();");
        QCOMPARE(js("window._cleared.join()").toString(), QString("1001,1002"));
        QCOMPARE(js("window._slTimer===null").toBool(), true);
        QCOMPARE(str("supportLineOverlay.style.display"), QString("none"));
        js("openSupportLine('1','a','매매 영역','1','1');supportLineOverlay.click();");
        // Exactly three clears for three timers: the opening after a close must not clear 1002
        // again, which is why the close sets _slTimer to null.
        QCOMPARE(js("window._cleared.length+'|'+supportLineOverlay.style.display").toString(), QString("3|none"));
        js("window.setInterval=window._si;window.clearInterval=window._ci;");
    }

    void supportLevels_data() {
        QTest::addColumn<QString>("a107");
        QTest::addColumn<QString>("a103");
        QTest::addColumn<QString>("text");  // the loading text, or the first badge
        // A level must start with a digit, so a minus sign or a leading blank makes it missing.
        // Decimals are cut off and not rounded: 12000.7 gives 12,000. One missing level is enough
        // for the no-data message, even when candles arrive.
        QTest::newRow("both set") << "'12000'" << "'11000'" << "1차 지지선 = 12,000";
        QTest::newRow("decimal text") << "'12000.7'" << "11000" << "1차 지지선 = 12,000";
        QTest::newRow("second empty") << "'12000'" << "''" << "데이터 없음";
        QTest::newRow("first no digit") << "'-5'" << "'11000'" << "데이터 없음";
        QTest::newRow("leading blank") << "' 12000'" << "'11000'" << "데이터 없음";
        QTest::newRow("missing") << "undefined" << "null" << "데이터 없음";
    }
    void supportLevels() {
        QFETCH(QString, a107);
        QFETCH(QString, a103);
        QFETCH(QString, text);
        js("openSupportLine('1','a','매매 영역'," + a107 + "," + a103 + ");");
        // The previous day's prices are 0 here and the chart is still drawn. This popup takes its
        // levels from the opening call, unlike the edge chart, which refuses such a reply.
        js("updateSupportLine({type:'min_chart_result',req_id:'support_line',candles:" + candles(3) +
           ",prev_h:0,prev_l:0});");
        // The popup's state decides which field is compared. A row that ends in the wrong state
        // fails as well, because the two fields hold different texts.
        const bool drawn = js("slPopup.classList.contains('loaded')").toBool();
        QCOMPARE(drawn ? str("slA107val.textContent") : str("slLoadingTxt.textContent"), text);
        if (drawn) QVERIFY(str("slA103val.textContent").startsWith(QString::fromUtf8("2차 지지선(손절) = ")));
        js("closeSupportLine();");
    }

    void supportWithoutCandles() {
        js("openSupportLine('1','a','매매 영역','12000','11000');");
        drawnTexts();
        js("updateSupportLine({candles:[]});");
        // Without candles the popup still counts as loaded when both levels are known. It shows
        // them as values only, with a different info text and nothing written on the canvas.
        QCOMPARE(js("slPopup.classList.contains('loaded')").toBool(), true);
        QCOMPARE(str("slA107val.textContent+'|'+slA103val.textContent"),
                 QString::fromUtf8("1차 지지선 = 12,000|2차 지지선(손절) = 11,000"));
        QCOMPARE(str("slInfo.textContent"), QString::fromUtf8("수치 기준"));
        QCOMPARE(drawnTexts(), QStringList());
        // Reopening after a no-data reply shows the loading text again.
        js("openSupportLine('1','a','매매 영역','','');updateSupportLine({candles:[]});");
        QCOMPARE(str("slLoadingTxt.textContent"), QString::fromUtf8("데이터 없음"));
        js("openSupportLine('1','a','매매 영역','','');");
        QCOMPARE(str("slLoadingTxt.textContent"), QString::fromUtf8("지지/손절선 계산 중..."));
        js("closeSupportLine();");
    }

    void dayDividerAndTimeLabels() {
        js("openSupportLine('1','a','매매 영역','1100','1000');");
        drawnTexts();
        // One date: no divider; 25 candles: every third gets a label.
        js("updateSupportLine({candles:" + candles(25) + "});");
        // Taken once and filtered three times, because a second call would find the list empty.
        QStringList texts = drawnTexts();
        QCOMPARE(texts.filter(QRegularExpression(QString::fromUtf8("^(전일|오늘)@"))).size(), 0);
        const QStringList times = texts.filter(QRegularExpression("^\\d\\d:\\d\\d@"));
        // Labels fall on candles 0, 3, 6 up to 24, which makes nine. Candle 3 is 15 minutes after
        // the first, hence 09:15 as the second label.
        QCOMPARE(times.size(), 9);
        QVERIFY(times[0].startsWith("09:00@") && times[1].startsWith("09:15@"));
        QCOMPARE(str("slInfo.textContent"), QString::fromUtf8("5분봉"));
        QCOMPARE(texts.filter(QRegularExpression(QString::fromUtf8("^[12]차 지지선"))).size(), 2);

        // Two dates: the divider before the first candle of the second date.
        const QString two = candles(3, "20261223").chopped(1) + ", " + candles(2, "20261224").mid(1);
        // The two lists are joined into one array of five candles, three on the first date and two
        // on the second.
        js("updateSupportLine({candles:" + two + "});");
        texts = drawnTexts();
        const QStringList marks = texts.filter(QRegularExpression(QString::fromUtf8("^(전일|오늘)@")));
        QCOMPARE(marks.size(), 2);
        // Canvas 680 wide: plot 60..660, 5 candles of 120; divider at 60 + 2.5 * 120 = 360.
        const int w = js("parseInt(slCanvas.style.width)").toInt();
        // The 80 is the margin on both sides, 60 left and 20 right. The width is read from the
        // canvas, so the expected positions hold at other sizes too.
        const double step = (w - 80) / 5.0, dx = 60 + 2.5 * step;
        // Each day's name is centred in its own part of the plot. At a width of 680 with the
        // divider at 360, they stand at (60 + 360) / 2 = 210 and (360 + 660) / 2 = 510.
        QCOMPARE(marks[0], QString::fromUtf8("전일@%1,32").arg(qRound((60 + dx) / 2)));
        QCOMPARE(marks[1], QString::fromUtf8("오늘@%1,32").arg(qRound((dx + 60 + w - 80) / 2)));

        // A time shorter than 12 characters is drawn without a label.
        js("updateSupportLine({candles:[{o:1,h:2,l:1,c:2,t:'20261224'},{o:1,h:2,l:1,c:2,t:'202612240905'}]});");
        // The candle without a label still takes its slot: the other one is centred 1.5 slots in,
        // at 60 + 1.5 * 300 = 510 for a width of 680.
        QCOMPARE(drawnMatching(QRegularExpression("^\\d\\d:\\d\\d@")), QStringList{QString("09:05@%1,304").arg(qRound(60 + 1.5 * (w - 80) / 2.0))});
        js("closeSupportLine();");
    }

    // Every price equal: the scale still has a range, and the candles, the
    // levels and the grid labels are drawn.
    void flatPricesDraw() {
        js("openSupportLine('1','a','매매 영역','100','100');");
        drawnTexts();
        js("updateSupportLine({candles:[{o:100,h:100,l:100,c:100,t:'202612240900'},{o:100,h:100,l:100,c:100,t:'202612240905'}]});");
        const QStringList texts = drawnTexts();
        // A scale with no range would divide by zero and put NaN into texts or positions.
        QCOMPARE(texts.filter(QRegularExpression("NaN")), QStringList());
        // Five grid labels, with repeats allowed. A range of 98.9 to 101.1 in four equal steps
        // gives 98.9, 99.45, 100, 100.55 and 101.1, which round to 99, 99, 100, 101 and 101.
        QCOMPARE(texts.filter(QRegularExpression("^(101|100|99)@")).size(), 5);
        const QStringList levels = texts.filter(QRegularExpression(QString::fromUtf8("^[12]차 지지선")));
        QCOMPARE(levels.size(), 2);
        QVERIFY2(levels[0].endsWith(",151"), qPrintable(levels[0]));  // the level sits mid-plot: 20 + 135 - 4
        // A red candle body is on the canvas.
        const int red = js("(function(){var c=slCanvas,d=c.getContext('2d').getImageData(0,0,c.width,c.height).data,n=0;"
                           "for(var i=0;i<d.length;i+=4)if(d[i]>230&&d[i+1]>90&&d[i+1]<135&&d[i+2]>90&&d[i+2]<135&&d[i+3]>200)n++;"
                           "return n;})()").toInt();
        // Open and close are equal, so the body has no height of its own and must still leave
        // visible pixels. The count accepts a band around the red, because edges may be blended.
        QVERIFY2(red > 0, qPrintable(QString::number(red)));
        // With no spread at all, the scale reaches 1.1 to each side of the price.
        QCOMPARE(str("JSON.stringify(chScale([{h:5,l:5}],[5,5]))"), QString("{\"min\":3.9,\"max\":6.1}"));
        js("closeSupportLine();");
    }

    // A level's label lies on a backing of the popup's colour: candles drawn
    // where it stands do not show through it.
    void levelLabelsHaveABacking_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("backing");
        QTest::newRow("dark") << true << "12,15,26";
        QTest::newRow("light") << false << "255,255,255";
    }
    void levelLabelsHaveABacking() {
        QFETCH(bool, dark);
        QFETCH(QString, backing);
        // 120 tall candles from 1000 to 1300 over the whole plot; the first level in their middle.
        QStringList list;
        // Each body runs from 1000 to 1290, so the level at 1150 crosses candles wherever its
        // label is put.
        for (int i = 0; i < 120; ++i)
            list << QStringLiteral("{\"o\": 1000, \"h\": 1300, \"l\": 990, \"c\": 1290, \"t\": \"202612240%1\"}")
                        .arg(900 + i, 4, 10, QChar('0'));
        js(QStringLiteral("setTheme(%1);openSupportLine('1','a','매매 영역','1150','1000');").arg(dark ? "true" : "false"));
        drawnTexts();
        js("updateSupportLine({candles:[" + list.join(',') + "]});");
        const QStringList label = drawnMatching(QRegularExpression(QString::fromUtf8("^1차 지지선 1,150@")));
        QCOMPARE(label.size(), 1);
        // The price itself contains a comma, "1,150", so y is what follows the last comma.
        const int y = label[0].section(',', -1).toInt();  // the baseline, 4 px above the level's line
        // The column between the backing's left edge and the first letter, over the letters' height.
        const QString pixels = js(QStringLiteral(
            "(function(){var cv=slCanvas,d=window.devicePixelRatio||1,c=cv.getContext('2d'),out={};"
            "for(var yy=%1-11;yy<=%1+1;yy++){var p=c.getImageData(Math.round(62*d),Math.round(yy*d),1,1).data;"
            "out[p[0]+','+p[1]+','+p[2]]=1;}return Object.keys(out).join(' ');})()").arg(y)).toString();
        // The script collects the distinct colours over 13 rows, so equality means the whole
        // column has the backing's colour and nothing else. Positions are multiplied by the device
        // pixel ratio because getImageData counts the canvas's real pixels.
        QCOMPARE(pixels, backing);
        // Without the backing a candle would be there: the same column just below the line is candle-coloured.
        QVERIFY(js(QStringLiteral("(function(){var d=window.devicePixelRatio||1,p=slCanvas.getContext('2d')"
                                  ".getImageData(Math.round(62*d),Math.round((%1+12)*d),1,1).data;return p[3]>200&&p[0]>200;})()")
                       .arg(y)).toBool());
        // The theme outlives the popup, so the dark look is set again for whatever runs next.
        js("closeSupportLine();setTheme(true);");
    }

    void lightLookGrid() {
        js("setTheme(false);openSupportLine('1','a','매매 영역','1100','1000');updateSupportLine({candles:" + candles(3) + "});");
        // The context keeps the last fill colour set while drawing, so reading it afterwards shows
        // which theme's colour was used. It comes back as lower-case hex.
        QCOMPARE(js("slCanvas.getContext('2d').fillStyle").toString(), QString("#5b6573"));
        // The theme changes while the popup is open, and the next reply must draw in the new
        // colour without reopening.
        js("setTheme(true);updateSupportLine({candles:" + candles(3) + "});");
        QCOMPARE(js("slCanvas.getContext('2d').fillStyle").toString(), QString("#4a5568"));
        js("closeSupportLine();");
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestPageCharts, QApplication)
#include "test_page_charts.moc"
