// The main window's start-up replay of today's strong-stock sessions from the
// data server.
#include <QDate>

#include "app/ceilings.h"
#include "app/print.h"
#include "feed/strong/ds_analysis.h"
#include "shell/dirozivuv.h"
#include "sync/data_server.h"
#include "sync/ds_replay.h"

namespace pelamir {

namespace {

std::string failure_text(const ApiReply& r) {
    if (r.kind == "HTTPError" && r.status) return r.kind + " " + std::to_string(r.status);
    return r.kind;
}

}  // namespace

// Each session goes through the analysis as if it had just come on the feed;
// the view is redrawn once after the last. An error ends the replay where it
// happens: sessions replayed before it stay stored, and the redraw is skipped.
void DiroziVuv::fetch_ds_data_from_ubuntu(int timeout) {
    try {
        // A day's stocks are the longest lists of the reply; a day holds at
        // most kMaxDsSessions sessions.
        ListCuts cuts("/ds_data");
        const ApiReply reply =
            DataServerApi::get(QStringLiteral("/ds_data"), std::nullopt, timeout, kMaxListedStocks, &cuts);
        if (!reply.ok) throw std::runtime_error(failure_text(reply));
        const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        auto sessions = ds_replay_sessions(reply.object, today);
        if (!sessions) return;
        cuts.vector(*sessions, kMaxDsSessions, "세션");
        for (const auto& [name, stocks] : *sessions) {
            process_ds_data_from_ws(name, feed_stocks_from_json(stocks));
            print_line("당일강세 우분투 복원: " + name + " " + std::to_string(stocks.size()) + "개");
        }
        refresh_ds_tab();
    } catch (const std::exception& e) {
        print_line(std::string("당일강세 우분투 로드 오류: ") + e.what());
    }
}

}  // namespace pelamir
