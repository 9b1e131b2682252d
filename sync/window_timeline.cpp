// The main window's server timelines: today's at start-up, the selected
// history day's for its heat map, and the popup's, with the local captures
// laid over the server's hours. Each read runs on a worker and hands its
// result to the GUI thread through a mailbox and a queued slot.
#include <QMetaObject>

#include "app/ceilings.h"
#include "app/config.h"
#include "app/guard.h"
#include "app/print.h"
#include "shell/dirozivuv.h"
#include "sync/data_server.h"
#include "sync/timeline_sync.h"

namespace pelamir {

namespace {

constexpr int kStartTimeoutMs = 5000;
constexpr int kTimeoutMs = 8000;

// The data server's address and key, read on the GUI thread for a worker.
struct ServerAccess {
    QString base, key;
    static ServerAccess now() {
        const ServerSettings s = load_settings();
        return {s.UBUNTU_API_URL, s.UBUNTU_API_KEY};
    }
    // Lists beyond the ceiling of an hour are read past; one WARN line a reply.
    TimelineRead read(const ApiQuery& query, int timeout_ms) const {
        ListCuts cuts("/timeline");
        return read_timeline(
            DataServerApi::get_from(base, key, QStringLiteral("/timeline"), query, timeout_ms, kMaxZoneStocks, &cuts),
            &cuts);
    }
};

}  // namespace

void DiroziVuv::_check_timeline_on_start() {
    const ServerAccess server = ServerAccess::now();
    DiroziVuv* win = this;
    _sync_workers.start("DiroziVuv::_check_timeline_on_start", [win, server](Liveness& life) {
        const TimelineRead r = server.read(std::nullopt, kStartTimeoutMs);
        // Silent on failure: the page keeps the local timeline.
        if (!r.ok || r.timeline.empty()) return;
        std::string text = timeline_text(r.timeline);
        life.run([&] {
            win->_tl_start_buf.put(std::move(text));
            QMetaObject::invokeMethod(win, "_timeline_start_cb", Qt::QueuedConnection);
        });
    });
}

void DiroziVuv::_timeline_start_cb() {
    guarded("DiroziVuv::_timeline_start_cb",
            [&] { run_js(timeline_start_script(_tl_start_buf.get_or(std::string("{}")))); });
}

void DiroziVuv::_fetch_timeline_for_history(const QString& cur_date) {
    const ServerAccess server = ServerAccess::now();
    DiroziVuv* win = this;
    _sync_workers.start("DiroziVuv::_fetch_timeline_for_history", [win, server, cur_date](Liveness& life) {
        const TimelineRead r = server.read(timeline_query(cur_date), kTimeoutMs);
        if (!r.ok) {
            print_line("[HiTimeline] 로드 실패: " + r.error);
            return;
        }
        if (r.timeline.empty()) return;  // the heat map keeps the history view's drawing
        std::pair<std::string, QString> day(timeline_text(r.timeline), cur_date);
        life.run([&] {
            win->_hi_tl_buf.put(std::move(day));
            QMetaObject::invokeMethod(win, "_hi_timeline_cb", Qt::QueuedConnection);
        });
    });
}

void DiroziVuv::_hi_timeline_cb() {
    guarded("DiroziVuv::_hi_timeline_cb", [&] {
        const auto day = _hi_tl_buf.get_or({std::string("{}"), QString()});
        run_js(hi_timeline_script(day.first, day.second));
    });
}

void DiroziVuv::open_timeline() {
    const ServerAccess server = ServerAccess::now();
    // The worker reads this copy; the clock may add an hour to the live one
    // meanwhile.
    Timeline local = timeline_data.get_or(Timeline{});
    DiroziVuv* win = this;
    _sync_workers.start("DiroziVuv::open_timeline", [win, server, local = std::move(local)](Liveness& life) {
        const TimelineRead r = server.read(std::nullopt, kTimeoutMs);
        std::string text;
        if (r.ok) {
            text = overlay_timeline_text(r.timeline, local);
        } else {
            print_line("[Timeline] 우분투 로드 실패: " + r.error);
            text = timeline_json(local);
        }
        // The popup opens in either case.
        life.run([&] {
            win->_tl_buf.put(std::move(text));
            QMetaObject::invokeMethod(win, "_open_timeline_cb", Qt::QueuedConnection);
        });
    });
}

void DiroziVuv::_open_timeline_cb() {
    guarded("DiroziVuv::_open_timeline_cb",
            [&] { run_js(open_timeline_script(_tl_buf.get_or(std::string("{}")))); });
}

}  // namespace pelamir
