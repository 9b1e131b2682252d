// The briefing dialog with its generated page in QtWebEngine: shape, place,
// slide sets and navigation, what each slide shows, texts as text, the close
// mark through the channel, and the view going with the dialog.
#include <QtTest>
#include <QBitmap>
#include <QJsonDocument>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

#include "popups/briefing_dialog.h"
#include "sync/briefing.h"
#include "tests/peers/engine_main.h"

using namespace pelamir;

Q_DECLARE_METATYPE(pelamir::Json)

static Json J(const char* s) {
    Json j;
    // Single quotes become double ones so that JSON reads well inside a C++ string. A test text
    // therefore cannot hold an apostrophe. Bad input ends the whole run, because a mistyped deck
    // would make every later check meaningless.
    if (!json_parse(QByteArray(s).replace('\'', '"'), &j)) qFatal("bad test JSON: %s", s);
    return j;
}

// Counts views across the whole application, not just under one dialog, so a view that outlived
// its dialog is still found. Tests compare the number before and after.
static int liveViews() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<QWebEngineView*>(w)) ++n;
    return n;
}

// Waits with a running event loop. A plain sleep would stop the page load and the channel, which
// need this thread's events to move on.
static void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Evaluates `code` in the page and returns its value (through JSON).
static QVariant run(QWebEnginePage* page, const QString& code) {
    // The code goes after a return, so it must be an expression. A call made for its effect is
    // written as "goNext(), 0" to have a plain value. Packing the result in an object lets
    // numbers, texts, lists and booleans all come back the same way, as one string.
    const QString wrapped = QStringLiteral("JSON.stringify({v:(function(){return %1;})()})").arg(code);
    // Shared, not local, because the callback may arrive after the time limit, when this function
    // has already returned.
    auto done = std::make_shared<bool>(false);
    auto out = std::make_shared<QVariant>();
    QEventLoop loop;
    // Turns null once the loop is gone, so a late callback does not touch it.
    QPointer<QEventLoop> lp(&loop);
    page->runJavaScript(wrapped, [done, out, lp](const QVariant& v) {
        *done = true;
        *out = v;
        if (lp) lp->quit();
    });
    // Gives up after five seconds. The output is then still empty, no JSON is parsed, and the
    // caller gets an invalid QVariant, which reads as false, 0 or an empty string.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // If the callback has already run, its quit() came before exec() and had no effect, so
    // entering the loop would wait out the full five seconds.
    if (!*done) loop.exec();
    return QJsonDocument::fromJson(out->toString().toUtf8()).toVariant().toMap().value("v");
}

// A dialog over `parent` from a deck, its page loaded and its channel up.
struct Opened {
    // Owns the dialog. page() and js() reach through it, so neither may be used after a reset.
    std::unique_ptr<BriefingDlg> dlg;
    QWebEnginePage* page() const { return dlg->web()->page(); }
    QVariant js(const QString& code) const { return run(page(), code); }
    QString str(const QString& code) const { return js(code).toString(); }
};

static Opened open(QWidget* parent, const BriefingDeck& deck) {
    Opened o;
    bool loaded = false;
    o.dlg = std::make_unique<BriefingDlg>(parent, briefing_page_html(deck));
    QObject::connect(o.dlg->web(), &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    o.dlg->show();
    // Polls in steps of 10 ms, for about five seconds at most.
    for (int i = 0; i < 500 && !loaded; ++i) pause(10);
    // Only a warning: the test goes on, and its own checks then fail with the values they found.
    if (!loaded) qWarning("the briefing page did not load");
    // The close mark is wired once the channel is up.
    for (int i = 0; i < 300 && !o.js("typeof document.getElementById('cb').onclick === 'function'").toBool(); ++i)
        pause(10);
    return o;
}

// Builds a deck from short JSON texts. Left-out parts mean no statistics, a month of zeros and no
// messages. The date is fixed, so the date on the first slide can be compared exactly.
static BriefingDeck deck(const char* major, const char* trade, const char* stats = "{}",
                         const char* monthly = "{'total': 0, 'win': 0, 'loss': 0, 'rate': 0}", const char* msgs = "{}") {
    return briefing_deck(J(major), J(trade), J(stats), J(monthly), J(msgs), QDate(2026, 3, 2));
}

class TestBriefingDialog : public QObject {
    Q_OBJECT

private slots:
    void shapeAndChannel() {
        // Taken before the dialog opens, so views left by anything else do not disturb the count.
        const int before = liveViews();
        Opened o = open(nullptr, deck("[]", "[]"));
        BriefingDlg& d = *o.dlg;
        QCOMPARE(d.size(), QSize(680, 440));
        // Equal minimum and maximum mean that the dialog cannot be resized.
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QVERIFY(d.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(int(d.windowType()), int(Qt::Dialog));
        QVERIFY(d.testAttribute(Qt::WA_TranslucentBackground));
        // The mask follows the rounded card: corners out, edges' middles in.
        const QRegion m = d.mask();
        // With a size of 680 x 440 the last pixel is (679, 439), so this point and the next lie
        // one pixel in from opposite corners and must still be cut off.
        QVERIFY(!m.contains(QPoint(1, 1)));
        QVERIFY(!m.contains(QPoint(678, 438)));
        QVERIFY(m.contains(QPoint(340, 0)));
        QVERIFY(m.contains(QPoint(0, 220)));
        // Near the corner but inside the curve: the rounding must not eat this far into the card.
        QVERIFY(m.contains(QPoint(16, 16)));
        // The view fills the dialog, so it carries the same mask.
        QCOMPARE(d.web()->mask(), m);
        QCOMPARE(d.web()->parentWidget(), &d);
        QCOMPARE(d.layout()->contentsMargins(), QMargins());
        QCOMPARE(d.web()->page()->backgroundColor(), QColor(0, 0, 0, 0));
        // No Qt parent means that the object tree will not delete this object; its lifetime has to
        // be managed by other means.
        QCOMPARE(d.bc()->parent(), nullptr);
        QCOMPARE(liveViews(), before + 1);
        // The page's close mark reaches the dialog through "bc".
        QSignalSpy accepted(&d, &QDialog::accepted);
        // click() returns nothing, hence the ", 0". The signal reaches the dialog through the
        // channel some time after the script has returned, so the next check has to wait.
        o.js("(document.getElementById('cb').click(), 0)");
        QTRY_COMPARE(accepted.count(), 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QPointer<QWebEngineView> view = d.web();
        // Destroying the dialog must take the view with it at once, without another turn of the
        // event loop.
        o.dlg.reset();
        QVERIFY(view.isNull());
        QCOMPARE(liveViews(), before);
    }

    // The dialog is centred: the left edge plus (width - 680) / 2 and the top edge plus (height -
    // 440) / 2, both rounded down. For the first row that is 100 + 160 = 260 and 50 + 130 = 180.
    void placement_data() {
        QTest::addColumn<QRect>("parent");
        QTest::addColumn<QPoint>("pos");
        QTest::newRow("larger") << QRect(100, 50, 1000, 700) << QPoint(260, 180);
        QTest::newRow("odd difference") << QRect(0, 0, 681, 441) << QPoint(0, 0);
        // Here (601 - 680) / 2 = -39.5 becomes -40, so x is 10 - 40 = -30. Likewise (399 - 440) /
        // 2 = -20.5 becomes -21, so y is 20 - 21 = -1.
        QTest::newRow("smaller: negative offsets round down") << QRect(10, 20, 601, 399) << QPoint(-30, -1);
        QTest::newRow("one pixel smaller") << QRect(5, 5, 679, 439) << QPoint(4, 4);
    }
    void placement() {
        QFETCH(QRect, parent);
        QFETCH(QPoint, pos);
        QWidget p;
        // The geometry has to be set first, because the dialog takes its place while it is being
        // built; it is never shown here.
        p.setGeometry(parent);
        BriefingDlg d(&p, QStringLiteral("<html></html>"));
        QCOMPARE(d.pos(), pos);
        QCOMPARE(d.parentWidget(), &p);
    }

    // 7, 8 or 9 slides; stepping stops at both ends; a dot jumps.
    void slideSetsAndNavigation_data() {
        QTest::addColumn<QString>("major");
        QTest::addColumn<QString>("trade");
        QTest::addColumn<QStringList>("keys");
        // These five slides are present in every deck. Only "major" and "trade" depend on having
        // stocks, and they come between "all" and this tail.
        const QStringList tail{"mwr", "twr", "d1", "d2", "month"};
        QTest::newRow("no stocks") << "[]" << "[]" << QStringList({"intro", "all"}) + tail;
        QTest::newRow("trade only") << "[]" << "['가']" << QStringList({"intro", "all", "trade"}) + tail;
        QTest::newRow("major only") << "['가']" << "[]" << QStringList({"intro", "all", "major"}) + tail;
        QTest::newRow("both") << "['가']" << "['나']" << QStringList({"intro", "all", "major", "trade"}) + tail;
    }
    void slideSetsAndNavigation() {
        QFETCH(QString, major);
        QFETCH(QString, trade);
        QFETCH(QStringList, keys);
        Opened o = open(nullptr, deck(major.toUtf8().constData(), trade.toUtf8().constData()));
        const int n = keys.size();
        QCOMPARE(o.js("ACTIVE_SLIDES").toStringList(), keys);
        // ACTIVE_SLIDES is the page's own list. This looks at the elements instead: the slides not
        // hidden by their style must be the same ones in the same order.
        QCOMPARE(o.js("[].filter.call(document.querySelectorAll('.slide'),function(s){return s.style.display!=='none';})"
                      ".map(function(s){return s.getAttribute('data-k');})")
                     .toStringList(),
                 keys);
        QCOMPARE(o.js("document.getElementById('dotsWrap').children.length").toInt(), n);
        // Puts the whole navigation state into one string: counter, key of the active slide,
        // number of active slides, whether back and forward are disabled, and the index of the
        // active dot. One comparison then catches parts that have drifted apart.
        auto state = [&] {
            return o.str("document.getElementById('ctr').textContent+'|'+document.querySelector('.slide.active')"
                         ".getAttribute('data-k')+'|'+document.querySelectorAll('.slide.active').length+'|'+"
                         "document.getElementById('pv').disabled+'|'+document.getElementById('nx').disabled+'|'+"
                         "[].indexOf.call(document.getElementById('dotsWrap').children,"
                         "document.querySelector('.dot.active'))");
        };
        QCOMPARE(state(), QString("1 / %1|intro|1|true|false|0").arg(n));
        // The back button is disabled on the first slide, so this click must change nothing.
        o.js("(document.getElementById('pv').click(), 0)");
        QCOMPARE(state(), QString("1 / %1|intro|1|true|false|0").arg(n));
        // Walks to the end one click at a time. With seven slides the last pass has i = 6 and
        // expects "7 / 7|month|1|false|true|6".
        for (int i = 1; i < n; ++i) {
            o.js("(document.getElementById('nx').click(), 0)");
            QCOMPARE(state(), QString("%1 / %2|%3|1|false|%4|%5").arg(i + 1).arg(n).arg(keys[i]).arg(i == n - 1 ? "true" : "false").arg(i));
        }
        // Called directly because a click on the disabled button would never get this far. It
        // shows that the function itself stops at the last slide.
        o.js("goNext(), 0");
        QCOMPARE(state(), QString("%1 / %1|month|1|false|true|%2").arg(n).arg(n - 1));
        // Child 2 is the third slide. With at least seven slides it is never at an end, so both
        // buttons must be enabled again.
        o.js("(document.getElementById('dotsWrap').children[2].click(), 0)");
        QCOMPARE(state(), QString("3 / %1|%2|1|false|false|2").arg(n).arg(keys[2]));
    }

    // What the slides show, from a full deck.
    void slideContent() {
        // The lists mix the item forms a deck accepts: English keys, Korean keys with the rate as
        // text, a bare name, and a rate that is no number.
        Opened o = open(nullptr,
                        deck("[{'name': '한미반도체', 'rate': 12.345, 'value_str': '3,550억'}, {'name': '가', 'rate': -1.234}]",
                             "[{'종목명': '나', '등락률': '2.5', '거래대금문자': '9억'}, '다', {'name': '라', 'rate': '급등'}]",
                             "{'major_rate': 50, 'major_total': 5, 'trade_rate': 70.0, 'trade_total': 7, "
                             "'d1_rate': 55.5, 'd2_rate': 120}",
                             "{'total': 3, 'win': 2, 'loss': 1, 'rate': 66.7}", "{'intro_msg': '', 'mwr_msg': '주력!'}"));
        // The selector is quoted as JSON, which makes it a valid JavaScript string whatever
        // characters it holds.
        auto texts = [&](const QString& sel) {
            return o.js(QStringLiteral("[].map.call(document.querySelectorAll(%1),function(e){return e.textContent;})")
                            .arg(QString::fromStdString(json_quote(sel.toStdString()))))
                .toStringList();
        };
        QCOMPARE(texts("[data-k=intro] .i-date"), QStringList{"2026 . 03 . 02"});
        // A message given as empty stays empty. A message left out gets a built-in text, as the
        // boxes further down show.
        QCOMPARE(texts("[data-k=intro] .i-text"), QStringList{""});
        // Two major and three trade stocks.
        QCOMPARE(texts("[data-k=all] .cnt"), QStringList{QString::fromUtf8("총 5종목")});
        // Rates get a sign and two decimals: 12.345 becomes +12.35%, and the text '2.5' becomes
        // +2.50%. The bare name has no rate and counts as +0.00%, while the rate that is no number
        // shows a dash.
        QCOMPARE(texts("[data-k=all] .ra"),
                 QString::fromUtf8("주력한미반도체+12.35%|주력가-1.23%|매매나+2.50%|매매다+0.00%|매매라-").split('|'));
        QCOMPARE(texts("[data-k=all] .ra.mj").size(), 2);
        QCOMPARE(texts("[data-k=major] .cnt"), QStringList{QString::fromUtf8("2종목")});
        // The chip with the amount appears only for the stock that has one, so nothing stands
        // between the second name and its rate.
        QCOMPARE(texts("[data-k=major] .rm"), QString::fromUtf8("한미반도체💰 3,550억+12.35%|가-1.23%").split('|'));
        QCOMPARE(texts("[data-k=trade] .rtr"), QString::fromUtf8("나9억+2.50%|다+0.00%|라-").split('|'));
        QCOMPARE(texts("[data-k=trade] .vchip"), QStringList{QString::fromUtf8("9억")});
        // Gauges: rate as given, wins half-even, the arc's length.
        QCOMPARE(texts("[data-k=mwr] .gpct, [data-k=mwr] .gr .v, [data-k=mwr] .cnt"),
                 QString::fromUtf8("5건 기준|50%|2건|3건").split('|'));
        // 70% of 7 is 4.9, rounded to 5 wins, which leaves 2 losses. The rate keeps its decimal
        // because it was given as 70.0, unlike the 50 above.
        QCOMPARE(texts("[data-k=twr] .gpct, [data-k=twr] .gr .v"), QString::fromUtf8("70.0%|5건|2건").split('|'));
        // The rate was given without a total, so it is shown while the counts all stay at 0.
        QCOMPARE(texts("[data-k=d1] .gpct, [data-k=d1] .gr .v, [data-k=d1] .cnt"),
                 QString::fromUtf8("0건 기준|55.5%|0건|0건").split('|'));
        // The arc's length is 345 * rate / 100, with ties to the even number: 172.5 gives 172,
        // 241.5 gives 242 and 191.475 gives 191. A rate of 120 is not capped and gives 414. The
        // gap of 1000 is longer than the circle, so the dash never repeats.
        QCOMPARE(o.js("['mwr','twr','d1','d2'].map(function(k){return document.querySelector('[data-k='+k+'] .arc')"
                      ".getAttribute('stroke-dasharray');})")
                     .toStringList(),
                 QStringList({"172 1000", "242 1000", "191 1000", "414 1000"}));
        // Seven boxes in slide order, from "all" to "d2". Only the "mwr" text comes from the deck;
        // the others are built-in texts filled with its counts and rates.
        QCOMPARE(texts(".bbox .btxt"), QString::fromUtf8("오늘 총 5종목이 포착됐어요.|주력 영역 종목입니다.|매매 영역 종목입니다.|"
                                                          "주력!|매매 영역 승률 70.0%입니다.|1일차 승률 55.5%입니다.|"
                                                          "2일차 승률 120%입니다.")
                                           .split('|'));
        QCOMPARE(texts("[data-k=month] .mc"), QString::fromUtf8("포착3개|승2건|패1건|승률66.7%").split('|'));
        QCOMPARE(texts("[data-k=month] .bbox").size(), 0);
        // The rate is red whatever its sign.
        QCOMPARE(o.js("[].map.call(document.querySelectorAll('.rt'),function(e){return getComputedStyle(e).color;})"
                      ".filter(function(c){return c!=='rgb(248, 113, 113)';}).length")
                     .toInt(),
                 0);
    }

    // Each rate's text lies inside its gauge's ring (the opening of radius
    // 50 within the stroke), at full size when it fits there already.
    void gaugeTextsFitTheirRings() {
        // The rates differ in printed length, from "5%" to "100.0%", so both the fitting and the
        // untouched case occur.
        Opened o = open(nullptr, deck("[]", "[]",
                                      "{'major_rate': 75.5, 'trade_rate': 100.0, 'd1_rate': 66.67, 'd2_rate': 5}"));
        // For each gauge, far is the distance from the circle's centre to the farthest corner of
        // the text's box. If all four corners lie within the ring, so does the whole text.
        const QVariantList g = o.js(
            "['mwr','twr','d1','d2'].map(function(k){var s=document.querySelector('[data-k='+k+']');"
            "var c=s.querySelector('svg circle').getBoundingClientRect(),t=s.querySelector('.gpct'),r=t.getBoundingClientRect();"
            "var cx=c.left+c.width/2,cy=c.top+c.height/2,far=0;"
            "[[r.left,r.top],[r.right,r.top],[r.left,r.bottom],[r.right,r.bottom]].forEach(function(p){"
            "far=Math.max(far,Math.hypot(p[0]-cx,p[1]-cy));});"
            "return [t.textContent,Math.round(far*10)/10,parseFloat(getComputedStyle(t).fontSize),c.width];})").toList();
        // Without this an empty result from a failed script would skip the loop and pass its
        // checks.
        QCOMPARE(g.size(), 4);
        for (const QVariant& v : g) {
            const QVariantList e = v.toList();
            QCOMPARE(e[3].toDouble(), 110.0);  // the circle of radius 55, without its stroke
            QVERIFY2(e[1].toDouble() <= 50.0, qPrintable(e[0].toString() + " reaches " + e[1].toString()));
        }
        QCOMPARE(g[0].toList()[0].toString(), QString("75.5%"));
        // Below the full size of 32 pixels, so the page did shrink this text to make it fit.
        QVERIFY(g[0].toList()[2].toDouble() < 32);
        QCOMPARE(g[3].toList()[0].toString(), QString("5%"));
        QCOMPARE(g[3].toList()[2].toDouble(), 32.0);  // fits as it is
    }

    void monthWithoutDecidedPicks() {
        Opened o = open(nullptr, deck("[]", "[]", "{}", "{'total': 4, 'win': 0, 'loss': 4, 'rate': 0.0}"));
        // Index 3 is the rate, after total, wins and losses. A rate of 0.0 keeps its decimal,
        // while the plain 0 of the default month below shows as "0%".
        QCOMPARE(o.str("document.querySelectorAll('[data-k=month] .mc .v')[3].textContent"), QString("0.0%"));
        Opened p = open(nullptr, deck("[]", "[]"));
        QCOMPARE(p.str("document.querySelectorAll('[data-k=month] .mc .v')[3].textContent"), QString("0%"));
    }

    // Markup in names, values and messages stays text: no element, no script.
    void textsStayText() {
        // If this were parsed as markup, the image would fail to load and its handler would set
        // window.hit. The bold tag, the entity and the quotes test other ways in which text could
        // be changed.
        const char* evil = "<img src=x onerror=\"window.hit=1\"><b>굵게</b>&amp;'";
        Json item = {{"name", evil}, {"rate", 1}, {"value_str", evil}};
        Json msgs = Json::object();
        for (const char* k : {"intro_msg", "all_msg", "major_msg", "trade_msg", "mwr_msg", "twr_msg", "d1_msg", "d2_msg"})
            msgs[k] = evil;
        // The trade list holds the text twice, once as an item's name and once as a bare name, so
        // both forms are covered.
        Opened o = open(nullptr, briefing_deck(Json::array({item}), Json::array({item, evil}), Json::object(),
                                               monthly_default(), msgs, QDate(2026, 3, 2)));
        // An image error is reported later, not during the load, so the handler gets time to run
        // before window.hit is read.
        pause(100);
        // Scripts are looked for only inside slides, because the page has a script of its own.
        QCOMPARE(o.js("document.querySelectorAll('img, b, .slide script').length").toInt(), 0);
        QCOMPARE(o.js("window.hit === undefined").toBool(), true);
        // Equality with the full input also shows that the entity was not decoded on the way.
        QCOMPARE(o.str("document.querySelector('[data-k=major] .nm').textContent"), QString::fromUtf8(evil));
        QCOMPARE(o.str("document.querySelector('[data-k=major] .vchip').textContent"), QString::fromUtf8("💰 ") + QString::fromUtf8(evil));
        QCOMPARE(o.str("document.querySelector('[data-k=intro] .i-text').textContent"), QString::fromUtf8(evil));
        // All messages but the first slide's are drawn in boxes, so eight messages give seven
        // matches.
        QCOMPARE(o.js(QStringLiteral("[].filter.call(document.querySelectorAll('.btxt'),function(e){return e.textContent===%1;}).length")
                      .arg(QString::fromStdString(json_quote(evil)))).toInt(), 7);
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestBriefingDialog, QApplication)
#include "test_briefing_dialog.moc"
