// The local peer's pick history gives the statistics tab something to show in
// every card, detail item and advice cell, whatever day the peer runs on.

#include <QDate>
#include <QtTest>

#include "app/json.h"
#include "tools/devpeer/market.h"
#include "views/stats_view.h"

using namespace pelamir;

namespace {

// The server's records as the local store holds them after a sync.
std::vector<PickRow> as_rows(const Json& records) {
    std::vector<PickRow> rows;
    for (const Json& r : records) {
        PickRow row;
        for (const std::string& c : CSV_HEADERS) row.set(c, json_member_text(r, c.c_str()));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

class TestDevpeerHistory : public QObject {
    Q_OBJECT

private slots:
    // Every figure of the list holds more than 3 judged picks (so the advice
    // cells leave their "not enough data" texts) on each day of two months.
    void everyFigureFills() {
        for (QDate today(2025, 3, 1); today < QDate(2025, 5, 1); today = today.addDays(1)) {
            const std::vector<StatRecord> list = build_stats_records(as_rows(devpeer::pick_records(today)));
            QStringList thin;
            for (const StatRecord& r : list)
                if (r.type != "sep" && r.type != "section" && r.total <= 3)
                    thin << QStringLiteral("%1 (%2)").arg(QString::fromStdString(r.label)).arg(r.total);
            QVERIFY2(thin.isEmpty(), qPrintable(today.toString(Qt::ISODate) + ": " + thin.join(", ")));
            QVERIFY(list[0].wins > 0 && list[0].wins < list[0].total);  // wins and losses both
        }
    }
};

QTEST_GUILESS_MAIN(TestDevpeerHistory)
#include "test_devpeer_history.moc"
