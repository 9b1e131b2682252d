// The main window's price refresh of saved picks: one request in flight, each
// reply paired with the request it answers.
#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <QTimer>

#include "app/guard.h"
#include "app/print.h"
#include "feed/wire/feed_protocol.h"
#include "shell/dirozivuv.h"
#include "store/scoring.h"

namespace pelamir {

// How long a sent request may stay unanswered before a rebuilt queue stops
// waiting for it.
static constexpr int REFRESH_REPLY_GRACE_MS = 10000;

void DiroziVuv::toggle_auto_refresh() {
    if (auto_refresh_active) return;
    auto_refresh_active = true;
    run_js(QStringLiteral("updateAutoRefresh(true)"));
    // The window closes 10 s after the click whatever building the queue does.
    _later(10000, "DiroziVuv::_stop_auto_refresh", &DiroziVuv::_stop_auto_refresh);
    auto_refresh_prices();
}

// The run's end in the status line: a run in which a pick could not be
// written says so instead of "자동갱신 완료" (the store has printed and logged
// why).
void DiroziVuv::_refresh_done_status() { _status(_refresh_save_failed ? "자동갱신 저장 실패" : "자동갱신 완료"); }

void DiroziVuv::_stop_auto_refresh() {
    auto_refresh_active = false;
    run_js(QStringLiteral("updateAutoRefresh(false)"));
    _refresh_done_status();
}

void DiroziVuv::auto_refresh_prices() {
    std::vector<PickRow> rows = load_csv();
    if (rows.empty()) return;
    refresh_queue = build_refresh_queue(rows, QDate::currentDate());
    ++_refresh_generation;
    _refresh_save_failed = false;
    _refresh_waiting = false;
    if (refresh_queue.empty()) return;
    _status("자동갱신 중... (" + std::to_string(refresh_queue.size()) + "건)");
    if (_refresh_sent) {
        // A reply to the old queue may still come; it must not complete a job
        // of this one. Wait for it (it is dropped) or for the grace to end.
        _refresh_waiting = true;
        const int gen = _refresh_generation;
        const qint64 waited = QDateTime::currentMSecsSinceEpoch() - _refresh_sent->sent_ms;
        const int left = static_cast<int>(std::clamp<qint64>(REFRESH_REPLY_GRACE_MS - waited, 0, REFRESH_REPLY_GRACE_MS));
        QTimer::singleShot(left, this, [this, gen] {
            guarded("DiroziVuv::fetch_next_refresh", [&] {
                if (!_refresh_waiting || gen != _refresh_generation) return;
                _refresh_waiting = false;
                _refresh_sent.reset();
                fetch_next_refresh();
            });
        });
        return;
    }
    fetch_next_refresh();
}

void DiroziVuv::fetch_next_refresh() {
    if (refresh_queue.empty()) {
        _refresh_done_status();
        _later(300, "DiroziVuv::refresh_profit_table", &DiroziVuv::refresh_profit_table);
        _later(400, "DiroziVuv::refresh_stats_table", &DiroziVuv::refresh_stats_table);
        return;
    }
    const RefreshJob& job = refresh_queue.front();
    const std::string code = request_code(job);
    _ws_send(feed_price_request(code, job.save_date, job.code));
    _refresh_sent = SentRefresh{job, _refresh_generation, QDateTime::currentMSecsSinceEpoch()};
    print_line("현재가 요청 전송: " + code);
}

void DiroziVuv::_ws_price_cb() {
    const Json reply = _ws_price_buf.get_or(Json::object());
    if (refresh_queue.empty() || !_refresh_sent) return;
    // A reply that names another pick answers no request of ours.
    if (reply_names_other_pick(reply, _refresh_sent->job)) return;
    if (_refresh_sent->generation != _refresh_generation) {
        // The answer to a request of a queue that has been rebuilt since.
        _refresh_sent.reset();
        if (_refresh_waiting) {
            _refresh_waiting = false;
            fetch_next_refresh();
        }
        return;
    }
    _refresh_sent.reset();
    const RefreshJob job = refresh_queue.front();
    refresh_queue.erase(refresh_queue.begin());
    if (reply_high(reply) > 0) {
        try {
            std::vector<PickRow> rows = load_csv();
            apply_price_reply(rows, job, reply.at("high"));
            if (save_csv(rows))
                print_line("자동갱신 저장 완료: " + job.code + " " + job.save_date + " high=" + json_text_form(reply.at("high")));
            else
                _refresh_save_failed = true;
        } catch (const std::exception& e) {
            _refresh_save_failed = true;
            print_line(std::string("자동갱신 저장 오류: ") + e.what());
        }
    }
    if (refresh_queue.empty()) {
        // The day marks just written follow the one win rule of the store.
        try {
            if (!recalc_all_win_loss()) _refresh_save_failed = true;
        } catch (const std::exception& e) {
            _refresh_save_failed = true;
            print_line(std::string("자동갱신 저장 오류: ") + e.what());
        }
        _refresh_done_status();
        _later(300, "DiroziVuv::refresh_profit_table", &DiroziVuv::refresh_profit_table);
    }
    _later(500, "DiroziVuv::fetch_next_refresh", &DiroziVuv::fetch_next_refresh);
}

}  // namespace pelamir
