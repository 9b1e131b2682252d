// The main window's feed connection: the feed thread, sending, and the two
// connection handlers.
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <string_view>
#include <unordered_map>

#include "app/config.h"
#include "app/debuglog.h"
#include "app/guard.h"
#include "app/print.h"
#include "feed/wire/feed_client.h"
#include "feed/wire/feed_protocol.h"
#include "feed/themes/index_cache.h"
#include "shell/dirozivuv.h"

namespace pelamir {

namespace {

// The feed thread's side of the window: every write into the window and every
// queued handler goes through the window's liveness guard.
class WindowFeed final : public FeedEvents, public FeedTarget {
public:
    WindowFeed(DiroziVuv* win, std::shared_ptr<Liveness> life, const FeedMailboxes& boxes,
               std::optional<QString> cache_file)
        : _win(win), _life(std::move(life)), _boxes(boxes), _cache_file(std::move(cache_file)) {}

    void set_connected(bool on) override {
        _life->run([&] { _win->_ws_connected = on; });
    }
    void message(const char* data, size_t len) override { _dispatcher.dispatch(data, len, *this); }

    void connected() override { _queue("_ws_connected_cb"); }
    void disconnected() override { _queue("_ws_disconnected_cb"); }

    // A message handler that is queued already and has not started yet is
    // not queued again: it reads the newest mailbox value when it runs, so a
    // burst costs the GUI thread one run, not one per message.
    bool hand_over(const std::function<void(const FeedMailboxes&)>& write, FeedHandlers handlers) override {
        return _life->run([&] {
            if (write) write(_boxes);
            for (const char* h : {handlers.first, handlers.second})
                if (h) _queue_once(h);
        });
    }
    void index_merged(const Json&) override {
        _life->run([&] { _win->_index_changed(); });
    }

private:
    void _queue(const char* h) {
        _life->run([&] { QMetaObject::invokeMethod(_win, h, Qt::QueuedConnection); });
    }
    void _queue_once(const char* h) {
        std::shared_ptr<std::atomic<bool>>& flag = _queued[h];
        if (!flag) flag = std::make_shared<std::atomic<bool>>(false);
        if (flag->exchange(true)) return;
        DiroziVuv* win = _win;
        QMetaObject::invokeMethod(
            win,
            [win, h, flag] {
                flag->store(false);
                QMetaObject::invokeMethod(win, h, Qt::DirectConnection);
            },
            Qt::QueuedConnection);
    }

    DiroziVuv* _win;
    std::shared_ptr<Liveness> _life;
    // Handler name (a literal of the dispatch) -> queued and not started yet.
    std::unordered_map<std::string_view, std::shared_ptr<std::atomic<bool>>> _queued;
    FeedMailboxes _boxes;
    std::optional<QString> _cache_file;
    FeedDispatcher _dispatcher;
};

}  // namespace

// Everything the feed thread uses, copied on the GUI thread before it starts.
struct FeedRun {
    FeedEndpoint endpoint;
    FeedTimings timings;
    std::shared_ptr<FeedLink> link;
    std::unique_ptr<WindowFeed> target;
};

void DiroziVuv::_start_websocket() {
    if (_ws_thread) return;
    auto run = std::make_shared<FeedRun>();
    run->endpoint.url = settings().KIWOOM_SERVER_URL;
    run->endpoint.token = settings().KIWOOM_SERVER_TOKEN;
    run->timings = _ws_timings;
    run->link = _ws = std::make_shared<FeedLink>();
    FeedMailboxes boxes;
    boxes.data = &_ws_data_buf;
    boxes.zone = &_ws_zone_buf;
    boxes.ds = &_ws_ds_buf;
    boxes.price = &_ws_price_buf;
    boxes.support_line = &_ws_support_line_buf;
    boxes.min_chart = &_ws_min_chart_buf;
    boxes.today = &_ws_today_buf;
    boxes.all_close = &_ws_all_close_buf;
    boxes.index = &_ws_index_buf;
    boxes.theme_rate_pending = &_ws_theme_rate_pending;
    boxes.theme = &_ws_theme_buf;
    boxes.ds_saved = &_ws_ds_saved_buf;
    run->target = std::make_unique<WindowFeed>(this, _ws_life, boxes, _index_cache_file);
    _ws_thread = QThread::create([run] { _ws_run(run); });
    _ws_thread->setObjectName(QStringLiteral("feed"));
    // The thread never outlives the application object.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { _stop_feed(); });
    _ws_thread->start();
}

void DiroziVuv::_ws_run(std::shared_ptr<FeedRun> run) {
    try {
        run_feed_loop(run->endpoint, run->timings, *run->link, *run->target);
    } catch (...) {
        report_current_exception("DiroziVuv::_ws_run");
    }
}

void DiroziVuv::_ws_send(const Json& msg_dict) {
    if (_ws) _ws->send(encode_feed_frame(msg_dict));
}

void DiroziVuv::_request_index() {
    if (_ws && _ws->is_open() && _ws_connected) _ws_send(feed_request("request_index"));
}

void DiroziVuv::request_data() {
    run_js(QStringLiteral("updateStatus('데이터 조회 중...')"));
    _ws_send(feed_request("request_data"));
    load_z_stats();
}

void DiroziVuv::_index_changed() {
    if (_index_cache_dirty.exchange(true)) return;  // a write is due already
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!_index_cache_timer) {
                _index_cache_timer = new QTimer(this);
                _index_cache_timer->setSingleShot(true);
                connect(_index_cache_timer, &QTimer::timeout, this,
                        [this] { guarded("DiroziVuv::_write_index_cache", [&] { _write_index_cache(); }); });
            }
            if (!_index_cache_timer->isActive()) _index_cache_timer->start(1000);
        },
        Qt::QueuedConnection);
}

void DiroziVuv::_write_index_cache() {
    if (!_index_cache_dirty.exchange(false)) return;
    if (_index_cache_timer) _index_cache_timer->stop();
    // Merges after this copy set the flag again and bring another write.
    if (!_index_cache_file) return;
    // A folder that takes no files would fail every second: the failure is
    // printed and logged once, and again after a write that worked.
    std::string error;
    const bool ok = write_index_cache(*_index_cache_file, _ws_index_buf.get_or(Json::object()), &error);
    if (!ok && !_index_cache_failing) print_failure("지수 캐시 저장 오류: " + error);
    _index_cache_failing = !ok;
}

void DiroziVuv::_close_feed() {
    if (_ws) _ws->stop();
    _write_index_cache();
}

void DiroziVuv::_stop_feed() {
    _ws_life->end();
    if (_ws) _ws->stop();
    _write_index_cache();  // the newest quotes for the next start
    _ws_connected = false;
    if (!_ws_thread) return;
    if (!_ws_thread->wait(5000)) {
        // Nothing of the window is reached from it any more; leave it rather
        // than destroy a running thread.
        debug_log("WS 스레드 종료 대기 시간 초과", "WARN");
        _ws_thread = nullptr;
        return;
    }
    delete _ws_thread;
    _ws_thread = nullptr;
}

void DiroziVuv::_ws_connected_cb() {
    // The button shows what the live display really is (the user may have
    // switched it off before the connection came back).
    run_js(_ws_display ? QStringLiteral("updatePlayBtn(true)") : QStringLiteral("updatePlayBtn(false)"));
    run_js(QStringLiteral("updateStatus('키움 서버 연결 완료')"));
    _ws_send(feed_request("request_today_stocks"));
    _ws_send(feed_request("request_ds_saved"));
}

void DiroziVuv::_ws_disconnected_cb() { run_js(QStringLiteral("updateStatus('키움 서버 재연결 중...')")); }

}  // namespace pelamir
