// The high-price path through the broker's desktop control: one job per
// missing (or, when forced, every due) day-1 and day-2 high of the saved
// picks, asked for one at a time.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <string>
#include <vector>

#include "store/pick_store.h"

namespace pelamir {

struct HighPriceJob {
    std::string code;         // 종목코드 as stored
    std::string name;         // 종목명
    std::string save_date;    // 저장일 "YYYY-MM-DD"
    int day = 1;              // 1일차고가 or 2일차고가
    std::string target_date;  // save date plus `day` calendar days, YYYYMMDD
    int64_t close_price = 0;  // 종가 in whole won, 0 when empty or unreadable
};

// The jobs of one run from the store rows, in row order; days are counted in
// calendar days from the save date to `today`.
std::vector<HighPriceJob> build_high_price_queue(const std::vector<PickRow>& rows, const QDate& today, bool force);

// The broker's desktop control as the program calls it: a call signature
// text and its arguments; the answer is a text.
class BrokerControl {
public:
    virtual ~BrokerControl() = default;
    virtual QString dynamicCall(const QString& signature, const QVariantList& args) = 0;
};

// This platform has no broker control: every call answers with an empty
// text and nothing is ever raised.
class AbsentBrokerControl final : public BrokerControl {
public:
    QString dynamicCall(const QString&, const QVariantList&) override { return QString(); }
};

// The four calls that ask for one job's daily high, in order.
void request_daily_high(BrokerControl& control, const HighPriceJob& job);

}  // namespace pelamir
