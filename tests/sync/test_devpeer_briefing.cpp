// The local peer's briefing document: a new briefing each period of the day
// and on the control's word, in a form the program reads whole.
#include <QtTest>

#include "sync/briefing.h"
#include "tools/devpeer/briefing_doc.h"

using namespace devpeer;

// Builds a request without any network. The path is the target up to the question mark, so
// /control/notice?text=x has the path /control/notice, while the query stays in the target alone.
static peer::Request request(const QByteArray& method, const QByteArray& target) {
    peer::Request r;
    r.method = method;
    r.target = target;
    const int q = target.indexOf('?');
    r.path = q < 0 ? target : target.left(q);
    return r;
}

// The day is fixed, so results do not depend on when the tests run.
static QDateTime at(const char* hms) { return QDateTime(QDate(2026, 3, 2), QTime::fromString(hms, "HH:mm:ss")); }

// Asks for the document the way a client would, which also raises the request count in the
// options. A body that does not parse gives a null value.
static pelamir::Json served(BriefingOptions* o, const QDateTime& now) {
    pelamir::Json j;
    if (!pelamir::json_parse(briefing_response(o, now).body, &j)) return nullptr;
    return j;
}

class TestDevpeerBriefing : public QObject {
    Q_OBJECT

private slots:
    void publishedThroughTheDay() {
        BriefingOptions o;
        o.every_min = 3;
        // With a period of 3 minutes, 10:04:30 belongs to the briefing of 10:03:00. That one lasts
        // through 10:05:59, and 10:06:00 opens the next.
        QCOMPARE(briefing_published_at(o, at("10:04:30")), at("10:03:00"));
        QCOMPARE(briefing_published_at(o, at("10:05:59")), at("10:03:00"));
        QCOMPARE(briefing_published_at(o, at("10:06:00")), at("10:06:00"));
        // Published through the control: served until the next period begins.
        o.published = at("10:04:40");
        // The later of the two times wins. The published 10:04:40 beats the period start at
        // 10:03:00 and is itself beaten by 10:06:00.
        QCOMPARE(briefing_published_at(o, at("10:05:00")), at("10:04:40"));
        QCOMPARE(briefing_published_at(o, at("10:06:01")), at("10:06:00"));
    }

    // The program finds its time stamp, stocks, figures and texts in it, and
    // each publication has a stamp of its own.
    void readByTheProgram() {
        BriefingOptions o;
        const pelamir::Json a = served(&o, at("10:04:30"));
        const pelamir::Json b = served(&o, at("10:07:30"));
        // One request for each call of served() above.
        QCOMPARE(o.requests, 2);
        QCOMPARE(QString::fromStdString(pelamir::briefing_timestamp(a)->get<std::string>()), QString("2026-03-02 10:03:00"));
        QVERIFY(*pelamir::briefing_timestamp(a) != *pelamir::briefing_timestamp(b));
        // Both publications are read the way the program does it, so a flaw in only one of them is
        // found too.
        for (const pelamir::Json& doc : {a, b}) {
            const pelamir::BriefingStatus s = pelamir::briefing_status_from(doc);
            QVERIFY(!s.major.empty());
            QVERIFY(s.trade.size() >= 2);
            const pelamir::BriefingDeck d =
                pelamir::briefing_deck(s.major, s.trade, s.stats, pelamir::monthly_default(), s.msgs, QDate(2026, 3, 2));
            QCOMPARE(d.slides.size(), 9);
            // A rate that shows as "-" would mean the stock came without a usable figure.
            for (const auto& r : d.major) QVERIFY(!r.name.isEmpty() && pelamir::briefing_rate_text(r.rate) != "-");
            for (const auto& r : d.trade) QVERIFY(!r.name.isEmpty() && pelamir::briefing_rate_text(r.rate) != "-");
            QVERIFY(pelamir::briefing_area(s.stats, "d2").total.get<int>() > 0);
        }
    }

    void control() {
        BriefingOptions o;
        peer::Response out;
        // False means the path is not the briefing's, so the caller can offer the request to
        // something else.
        QVERIFY(!briefing_control_response(request("POST", "/control/notice?text=x"), &o, at("10:00:00"), &out));
        QVERIFY(briefing_control_response(request("POST", "/control/briefing"), &o, at("10:01:15"), &out));
        QCOMPARE(out.status, 200);
        // The stamp is the moment of the control request, 10:01:15, not the later one at which the
        // document is fetched.
        QCOMPARE(QString::fromStdString(pelamir::briefing_timestamp(served(&o, at("10:01:20")))->get<std::string>()),
                 QString("2026-03-02 10:01:15"));
        // An exact body, form-encoded, until the next plain publish.
        QVERIFY(briefing_control_response(request("POST", "/control/briefing?body=%7B%22updated_at%22%3A+%22x+y%22%7D"), &o,
                                          at("10:01:30"), &out));
        // Percent codes and plus signs are decoded once, so x+y arrives as "x y". The result is
        // then served byte for byte.
        QCOMPARE(briefing_response(&o, at("10:01:31")).body, QByteArray(R"({"updated_at": "x y"})"));
        QVERIFY(briefing_control_response(request("GET", "/control/briefing"), &o, at("10:01:32"), &out));
        pelamir::Json st;
        QVERIFY(pelamir::json_parse(out.body, &st));
        QCOMPARE(st["briefing"]["updated_at"].get<std::string>(), std::string("x y"));
        // Only fetches of the document count: one through served() and one direct. The control
        // requests add nothing.
        QCOMPARE(st["briefing_requests"].get<int>(), 2);
        QVERIFY(briefing_control_response(request("POST", "/control/briefing"), &o, at("10:01:40"), &out));
        // A plain publish drops the exact body, and the stamp is a time again.
        QCOMPARE(QString::fromStdString(pelamir::briefing_timestamp(served(&o, at("10:01:41")))->get<std::string>()),
                 QString("2026-03-02 10:01:40"));
        // Still true, since the path is the briefing's own. The refusal of the method is in the
        // status.
        QVERIFY(briefing_control_response(request("DELETE", "/control/briefing"), &o, at("10:01:42"), &out));
        QCOMPARE(out.status, 405);
    }
};

QTEST_APPLESS_MAIN(TestDevpeerBriefing)
#include "test_devpeer_briefing.moc"
