/*
 * Builds dated high-price jobs from saved pick rows and sends a single job to the broker control.
 * The two halves share no state: the queue goes back to the caller, who decides which job to send
 * and when to drop it.
 */
#include "feed/picks/high_price.h"

#include "feed/picks/price_refresh.h"
#include "store/scoring.h"

namespace pelamir {

std::vector<HighPriceJob> build_high_price_queue(const std::vector<PickRow>& rows, const QDate& today, bool force) {
    std::vector<HighPriceJob> queue;
    for (const PickRow& row : rows) {
        const std::optional<QDate> saved = parse_save_date(row.get("저장일"));
        if (!saved) continue;
        // Negative for a save day still ahead and 0 on the save day itself, so neither yields a
        // job.
        const qint64 d = saved->daysTo(today);
        auto add = [&](int day) {
            HighPriceJob j;
            j.code = row.get("종목코드");
            j.name = row.get("종목명");
            j.save_date = row.get("저장일");
            j.day = day;
            j.target_date = saved->addDays(day).toString(QStringLiteral("yyyyMMdd")).toStdString();
            j.close_price = read_close_price(row.get("종가"));
            queue.push_back(std::move(j));
        };
        // Both tests can hold for one row: three days after saving, a row with no highs gives a
        // day-1 and then a day-2 job.
        if (d >= 1 && (force || row.get("1일차고가").empty())) add(1);
        if (d >= 2 && (force || row.get("2일차고가").empty())) add(2);
    }
    return queue;
}

void request_daily_high(BrokerControl& control, const HighPriceJob& job) {
    const QString set = QStringLiteral("SetInputValue(QString,QString)");
    control.dynamicCall(set, {QStringLiteral("종목코드"), QString::fromStdString(job.code)});
    control.dynamicCall(set, {QStringLiteral("기준일자"), QString::fromStdString(job.target_date)});
    control.dynamicCall(set, {QStringLiteral("수정주가구분"), QStringLiteral("0")});
    // Comes last, because the request uses the inputs set by the three calls before it.
    control.dynamicCall(QStringLiteral("CommRqData(QString,QString,int,QString)"),
                        {QStringLiteral("고가조회"), QStringLiteral("opt10081"), 0, QStringLiteral("0103")});
}

}  // namespace pelamir
