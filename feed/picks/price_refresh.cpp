/*
 * Decides which saved picks need a high today and writes the high of a reply back as price, return
 * and win mark. A job carries its own code, save day and close, so the later write finds its rows
 * by value even when the store has been reloaded in between. The caller passes a reply through the
 * two checks at the end before applying it.
 */
#include "feed/picks/price_refresh.h"

#include <cmath>

#include "app/numtext.h"
#include "app/text.h"
#include "store/scoring.h"

namespace pelamir {

int64_t read_close_price(const std::string& raw) {
    std::string t = trim(raw);
    if (t.empty()) return 0;
    size_t i = 0;
    bool neg = false;
    if (t[0] == '+' || t[0] == '-') {
        neg = t[0] == '-';
        i = 1;
    }
    size_t digits_start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    // Eighteen digits stay below the int64 limit of about 9.2e18, so stoll cannot overflow.
    if (i == digits_start || i - digits_start > 18) return 0;
    int64_t v = std::stoll(t.substr(digits_start, i - digits_start));
    if (i < t.size()) {
        if (t[i] != '.') return 0;
        for (size_t j = i + 1; j < t.size(); ++j)
            if (t[j] != '0') return 0;
    }
    return neg ? -v : v;
}

std::vector<RefreshJob> build_refresh_queue(const std::vector<PickRow>& rows, const QDate& today) {
    std::vector<RefreshJob> q;
    const std::string today_text = today.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    for (const PickRow& r : rows) {
        const std::string& date = r.get("저장일");
        // Only a strict "YYYY-MM-DD" style save day (the store's own form).
        if (!parse_save_date(date)) continue;
        const int count = get_biz_days_diff(date, today);
        // Comparing the texts orders the dates, because the year comes first and the fields have
        // fixed width.
        if (date >= today_text) continue;
        if (count < 1) continue;
        const int day = count == 1 ? 1 : 2;
        // Only the current day is looked at: once count reaches 2, an empty day-1 high no longer
        // makes a job.
        if (!r.get(day == 1 ? "1일차고가" : "2일차고가").empty()) continue;
        q.push_back(RefreshJob{r.get("종목코드"), date, read_close_price(r.get("종가")), day});
    }
    return q;
}

// Without an underscore find gives npos, and substr then keeps the whole code.
std::string request_code(const RefreshJob& job) { return trim(job.code.substr(0, job.code.find('_'))); }

// The close must not be 0, since it divides; apply_price_reply turns such jobs away. High 10350
// over close 10000 gives 3.5, so "+3.5%" and 승. High 99999 over close 100000 rounds to -0.0, which
// gets no plus sign yet still counts as 승, because -0.0 >= 0 holds.
DayResult day_result(const Json& high, int64_t close) {
    DayResult d;
    d.high = json_text_form(high);
    const double h = high.is_number() ? high.get<double>() : 0.0;
    const double c = static_cast<double>(close);
    const double r = round_to((h - c) / c * 100.0, 2);
    d.ret = (r > 0 ? "+" : "") + number_text(r) + "%";
    d.mark = r >= 0 ? "승" : "패";
    return d;
}

bool apply_price_reply(std::vector<PickRow>& rows, const RefreshJob& job, const Json& high) {
    if (job.close_price <= 0) return false;
    const DayResult d = day_result(high, job.close_price);
    const char* n = job.days_diff == 1 ? "1" : "2";
    bool changed = false;
    for (PickRow& r : rows) {
        if (r.get("종목코드") != job.code || r.get("저장일") != job.save_date) continue;
        r.set(std::string(n) + "일차수익률", d.ret);
        r.set(std::string(n) + "일차고가", d.high);
        r.set(std::string(n) + "일차승패", d.mark);
        changed = true;
    }
    return changed;
}

// The window applies a reply only when this is above 0, so 0 also stands for "no usable high".
double reply_high(const Json& reply) {
    if (!reply.is_object()) return 0.0;
    auto it = reply.find("high");
    return (it != reply.end() && it->is_number()) ? it->get<double>() : 0.0;
}

// A reply that echoes neither field, or not as text, is taken to belong to the job.
bool reply_names_other_pick(const Json& reply, const RefreshJob& job) {
    if (!reply.is_object()) return false;
    auto id = reply.find("req_id");
    if (id != reply.end() && id->is_string() && id->get<std::string>() != job.save_date) return true;
    auto oc = reply.find("orig_code");
    if (oc != reply.end() && oc->is_string() && oc->get<std::string>() != job.code) return true;
    return false;
}

}  // namespace pelamir
