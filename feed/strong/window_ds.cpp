// The main window's strong-stock analysis: one session into the store, and
// the two feed handlers that hand sessions to it.
#include <QDateTime>

#include "app/guard.h"
#include "app/print.h"
#include "feed/strong/ds_analysis.h"
#include "shell/dirozivuv.h"
#include "store/ds_store.h"

namespace pelamir {

// Everything is read and computed before the store is written, so a list or
// a store that cannot be read leaves the file as it was. A write that fails
// has been printed by the store and is not announced as done.
void DiroziVuv::process_ds_data_from_ws(const std::string& session_name, const FeedStocks& stocks) {
    const std::vector<DsScored> scored = analyse_ds_stocks(stocks);
    const QDateTime now = QDateTime::currentDateTime();
    const std::string day = now.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    const std::string time = now.toString(QStringLiteral("HH:mm:ss")).toStdString();
    std::vector<DsRow> rows = ds_store_with_session(load_ds_csv(), day, session_name, time, scored);
    if (save_ds_csv(rows)) _status(ds_done_status(session_name, scored.size()));
    if (_web_tab == 0) refresh_ds_tab();
}

// Every session handed over since the last run, oldest first. A session that
// cannot be analysed is logged with its error and the next one still runs.
void DiroziVuv::_ws_ds_data_cb() {
    std::vector<DsSessionStocks> sessions;
    _ws_ds_buf.update([&](DsPending& p) { sessions = p.take(); });
    for (const DsSessionStocks& s : sessions)
        guarded("DiroziVuv::_ws_ds_data_cb", [&] {
            if (!s.fault.empty()) throw DsAnalysisError(s.fault);
            process_ds_data_from_ws(s.session, *s.stocks);
        });
}

// The day's saved sessions, replayed after every connect; the message's date
// only gates the replay (rows are stored under today's date).
void DiroziVuv::_ws_ds_saved_cb() {
    const Json buf = _ws_ds_saved_buf.get_or(Json::object());
    if (!buf.is_object()) return;
    const auto date = buf.find("date");
    const auto sessions = buf.find("sessions");
    if (date == buf.end() || !json_truthy(*date) || sessions == buf.end() || !json_truthy(*sessions)) return;
    try {
        if (!sessions->is_object()) throw DsAnalysisError("\"sessions\" is not an object");
        for (const auto& [name, list] : sessions->items()) {
            if (!json_truthy(list)) continue;
            process_ds_data_from_ws(name, feed_stocks_from_json(list));
            print_line("당일강세 복원: " + name + " " + std::to_string(list.size()) + "개");
        }
        refresh_ds_tab();
    } catch (const std::exception& e) {
        print_line(std::string("당일강세 저장 데이터 처리 오류: ") + e.what());
    }
}

}  // namespace pelamir
