// The live list end to end over loopback: a feed peer on a thread of its own
// sends 200-stock "data" frames at 1, 10, 50 and 1,000 per second (a flood); the real main
// window receives them through its feed thread and draws them in its page.
// Every frame carries its sequence number as the price of a marker stock that
// always ranks first; the peer notes when it sent each one, the window's live
// handler when it ran and which frame its mailbox held, and a wrapper put
// around the page's updateRealtime when each one was drawn. Page stamps
// (performance.timeOrigin + now) are brought onto the program's clock by
// round trips measured before the run. Prints, per rate, send-to-drawn
// latency of the frames drawn, their count against those sent, and the
// latency over time, which grows when a backlog builds up.
//   QT_QPA_PLATFORM=offscreen bench/bench_live_e2e [seconds per rate, default 10]

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/application.h"
#include "app/config.h"
#include "app/render_path.h"
#include "bench/live_sample.h"
#include "bench/window_bench.h"
#include "shell/dirozivuv.h"
#include "tests/peers/feed_peer.h"

using namespace pelamir;
using benchwin::page_eval;
using benchwin::pause_ms;
using benchwin::quantile;
using benchwin::wait_for;

namespace {

const char* kToken = "bench_tok0123456789abcd";
const char* kMarker = "기준표지";  // ranks first: the top rate and both scores at 3

// Milliseconds on the system clock, the one the peer, the window and the
// (corrected) page stamps share.
double now_ms() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
}

// One "data" frame: the marker with `seq` as its price, then 199 stocks whose
// prices move every frame and a few of whose rates move, so rows change and
// now and then trade places.
std::string data_frame(const std::vector<benchlive::SampleStock>& pool, int seq) {
    std::string out;
    out.reserve(pool.size() * 130 + 100);
    out += R"({"type": "data", "stocks": [)";
    char buf[256];
    int major = 0, trade = 0;
    for (size_t i = 0; i < pool.size(); ++i) {
        const benchlive::SampleStock& s = pool[i];
        int64_t price = s.price + ((seq + static_cast<int>(i)) % 7) * 10;
        double rate = s.rate;
        if (i % 17 == static_cast<size_t>(seq % 17)) rate = std::min(29.9, std::max(0.1, rate + ((seq % 3) - 1) * 0.6));
        if (i == 0) {
            price = seq;
            rate = 30.0;
        }
        const int r = benchlive::rise_score(rate), v = benchlive::value_score(double(s.value), double(s.m_cap));
        const char* zone = benchlive::zone_of(r, v);
        major += r == 3 && v == 3;
        trade += r >= 2 && v >= 2 && !(r == 3 && v == 3);
        std::snprintf(buf, sizeof buf,
                      R"(%s{"code": "%s", "name": "%s", "price": %lld, "rate": %.2f, "value": %lld, "m_cap": %lld, "zone": "%s"})",
                      i ? ", " : "", s.code.c_str(), i == 0 ? kMarker : s.name.c_str(), static_cast<long long>(price),
                      rate, static_cast<long long>(s.value), static_cast<long long>(s.m_cap), zone);
        out += buf;
    }
    std::snprintf(buf, sizeof buf, R"(], "zone": {"major": %d, "trade": %d}})", major, trade);
    out += buf;
    return out;
}

// The feed peer on its own thread and event loop, so its sends do not wait
// for the window's thread. Phases are started from the main thread.
class PeerSide {
public:
    struct Sent {
        int seq;
        double t;
    };

    PeerSide() {
        std::vector<benchlive::SampleStock> pool = benchlive::sample_stocks(200);
        pool[0].value = 40000;
        pool[0].m_cap = 20000;
        _pool = pool;
        _thread = QThread::create([this] { body(); });
        _thread->start();
        std::unique_lock<std::mutex> l(_m);
        _cv.wait_for(l, std::chrono::seconds(10), [this] { return _ready; });
    }
    ~PeerSide() {
        if (_loop) QMetaObject::invokeMethod(_loop, "quit", Qt::QueuedConnection);
        _thread->wait(10000);
        delete _thread;
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(_port); }
    bool connected() const { return _connected; }
    bool phase_done() const { return _phase_done; }

    // Sends `count` frames, numbered from `first`, at `rate` per second.
    void start_phase(int rate, int count, int first) {
        _phase_done = false;
        QMetaObject::invokeMethod(
            _ctx,
            [this, rate, count, first] {
                auto* timer = new QTimer(_ctx);
                timer->setTimerType(Qt::PreciseTimer);
                timer->setInterval(std::max(1, 1000 / rate / 4));  // a quarter period: the schedule is by clock
                auto* clock = new QElapsedTimer;
                clock->start();
                auto sent = std::make_shared<int>(0);
                auto tick = [this, timer, clock, sent, rate, count, first] {
                    const qint64 due = std::min<qint64>(count, clock->nsecsElapsed() * rate / 1000000000 + 1);
                    while (*sent < due) {
                        const int seq = first + *sent;
                        const QString frame = QString::fromStdString(data_frame(_pool, seq));
                        const double t = now_ms();
                        if (_ws) _ws->sendTextMessage(frame);
                        {
                            std::lock_guard<std::mutex> l(_m);
                            _sent.push_back({seq, t});
                        }
                        ++*sent;
                    }
                    if (*sent >= count) {
                        timer->stop();
                        timer->deleteLater();
                        delete clock;
                        _phase_done = true;
                    }
                };
                QObject::connect(timer, &QTimer::timeout, _ctx, tick);
                tick();
                if (!_phase_done) timer->start();
            },
            Qt::QueuedConnection);
    }
    std::vector<Sent> sent() {
        std::lock_guard<std::mutex> l(_m);
        return _sent;
    }

private:
    void body() {
        FeedPeer peer;
        QObject ctx;
        QEventLoop loop;
        peer.on_connect = [this](int, QWebSocket* ws) {
            _ws = ws;
            _connected = true;
        };
        {
            std::lock_guard<std::mutex> l(_m);
            _port = peer.port();
            _ctx = &ctx;
            _loop = &loop;
            _ready = true;
        }
        _cv.notify_all();
        loop.exec();
        _ws = nullptr;
    }

    std::vector<benchlive::SampleStock> _pool;
    QThread* _thread = nullptr;
    std::mutex _m;
    std::condition_variable _cv;
    bool _ready = false;
    quint16 _port = 0;
    QObject* _ctx = nullptr;
    std::atomic<QEventLoop*> _loop{nullptr};
    QPointer<QWebSocket> _ws;
    std::atomic<bool> _connected{false}, _phase_done{false};
    std::vector<Sent> _sent;
};

}  // namespace

// The real window with its feed thread and page; only what would reach other
// servers or open other windows is left out. Its live handler notes when it
// ran and which frame the mailbox held, then runs the window's own.
class BenchWindow : public DiroziVuv {
    Q_OBJECT
public:
    struct Handled {
        double t;
        int seq;
    };
    std::vector<Handled> handled;
    int alerts = 0;

    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    void show_alert(const QStringList&, const QString&) override { ++alerts; }
    void auto_save_stocks() override {}
    void auto_fetch_high_prices() override {}
    void _capture_timeline(int) override {}

public slots:
    void _ws_data_cb() {
        const FeedStocksPtr list = _ws_data_buf.get_or(nullptr);
        int seq = -1;
        if (list && !list->stocks.empty() && list->stocks[0].name == kMarker)
            seq = static_cast<int>(list->stocks[0].price.value());
        handled.push_back({now_ms(), seq});
        DiroziVuv::_ws_data_cb();
    }
};

namespace {

// The page's draw stamps: every call of updateRealtime, with the marker's
// sequence number, when the call began and ended, and the next animation frame.
const char* kStamps = R"JS(
(function () {
  if (window._e2eOrig) return true;
  window._e2eOrig = window.updateRealtime;
  window._e2e = [];
  function t() { return performance.timeOrigin + performance.now(); }
  window.updateRealtime = function (text) {
    var t0 = t();
    var r = window._e2eOrig(text);
    var t1 = t();
    var seq = -1;
    try {
      var rows = JSON.parse(text);
      for (var i = 0; i < rows.length; i++) if (rows[i].name === %1) { seq = Number(rows[i].price); break; }
    } catch (e) {}
    var rec = [seq, t0, t1, 0];
    window._e2e.push(rec);
    requestAnimationFrame(function () { rec[3] = t(); });
    return r;
  };
  return true;
})()
)JS";

struct PageStamp {
    int seq;
    double t0, t1, frame;
};

}  // namespace

int main(int argc, char** argv) {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const int seconds = argc > 1 ? std::max(1, std::min(120, std::atoi(argv[1]))) : 10;
    Application app(argc, argv);
    choose_render_path();  // drawn the way the program draws on this display
    QTemporaryDir appdata;
    PeerSide peer;
    qputenv("APPDATA", appdata.path().toUtf8());
    qputenv("KIWOOM_SERVER_URL", peer.url().toUtf8());
    qputenv("KIWOOM_SERVER_TOKEN", kToken);
    init_paths();
    int rc = 0;
    {
        BenchWindow w;
        w.show();
        if (!wait_for([&] { return w._web_loaded_once; }, 30000) || !wait_for([&] { return peer.connected(); }, 15000)) {
            std::fprintf(stderr, "the window did not load its page or connect to the peer\n");
            return 1;
        }
        QWebEnginePage* page = w.web->page();
        if (!page_eval(page, QString::fromUtf8(kStamps).arg(QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromUtf8(kMarker)}).toJson(QJsonDocument::Compact)).mid(1).chopped(1))).toBool()) {
            std::fprintf(stderr, "the page stamps could not be set up\n");
            return 1;
        }

        // Page clock onto the program's: the round trip with the smallest span
        // bounds the offset to within half of it.
        double offset = 0, best_rtt = 1e9;
        for (int i = 0; i < 40; ++i) {
            const double a = now_ms();
            const QVariant v = page_eval(page, QStringLiteral("performance.timeOrigin + performance.now()"));
            const double b = now_ms();
            if (!v.isValid()) continue;
            if (b - a < best_rtt) {
                best_rtt = b - a;
                offset = v.toDouble() - (a + b) / 2;
            }
            pause_ms(5);
        }
        std::printf("page clock offset %.3f ms, uncertain by +/- %.3f ms (best of 40 round trips)\n", offset,
                    best_rtt / 2);

        // The page's own frame cadence while idle, for reading the frame columns.
        page_eval(page, QStringLiteral("window._e2eFrames=[];(function f(t){if(window._e2eFrames.length<121){"
                                       "window._e2eFrames.push(t);requestAnimationFrame(f);}})(performance.now());true"));
        pause_ms(2500);
        {
            const QVariantList f = page_eval(page, QStringLiteral("window._e2eFrames")).toList();
            std::vector<double> gaps;
            for (int i = 2; i < f.size(); ++i) gaps.push_back(f[i].toDouble() - f[i - 1].toDouble());
            std::printf("idle page frames: %zu in 2.5 s, interval p50 %.1f ms, p99 %.1f ms\n", gaps.size() + 1,
                        quantile(gaps, 0.5), quantile(gaps, 0.99));
        }

        struct Phase {
            int rate, first, count;
        };
        std::vector<Phase> phases;
        int next = 1;
        for (int rate : {1, 10, 50, 1000}) {
            phases.push_back({rate, next, rate * seconds});
            next += rate * seconds;
        }
        for (const Phase& p : phases) {
            peer.start_phase(p.rate, p.count, p.first);
            if (!wait_for([&] { return peer.phase_done(); }, (seconds + 10) * 1000)) {
                std::fprintf(stderr, "the peer did not finish the %d/s phase\n", p.rate);
                rc = 1;
                break;
            }
            pause_ms(1500);  // let the last frames land
        }

        // Collect.
        const QVariant raw = page_eval(page, QStringLiteral("JSON.stringify(window._e2e)"), 20000);
        std::vector<PageStamp> stamps;
        for (const QVariant& r : QJsonDocument::fromJson(raw.toString().toUtf8()).array().toVariantList()) {
            const QVariantList l = r.toList();
            if (l.size() == 4)
                stamps.push_back({l[0].toInt(), l[1].toDouble() - offset, l[2].toDouble() - offset,
                                  l[3].toDouble() > 0 ? l[3].toDouble() - offset : NAN});
        }
        std::map<int, double> sent_at;
        for (const PeerSide::Sent& s : peer.sent()) sent_at[s.seq] = s.t;

        std::printf("\n%5s %5s %5s %6s %6s | %8s %8s %8s | %8s %8s | %8s %8s | %s\n", "rate", "sent", "drawn", "calls",
                    "gui", "drawn50", "drawn99", "max", "frame50", "frame99", "gui50", "gui99", "latency p50/max by 2 s");
        for (const Phase& p : phases) {
            auto in_phase = [&](int seq) { return seq >= p.first && seq < p.first + p.count; };
            std::map<int, const PageStamp*> first_draw;
            int calls = 0;
            for (const PageStamp& s : stamps)
                if (in_phase(s.seq)) {
                    ++calls;
                    if (!first_draw.count(s.seq)) first_draw[s.seq] = &s;
                }
            std::vector<double> drawn, frame, gui, run;
            std::vector<std::vector<double>> windows((seconds + 1) / 2 + 1);
            for (const auto& [seq, s] : first_draw) {
                auto it = sent_at.find(seq);
                if (it == sent_at.end()) continue;
                const double lat = s->t1 - it->second;
                drawn.push_back(lat);
                run.push_back(s->t1 - s->t0);
                if (!std::isnan(s->frame)) frame.push_back(s->frame - it->second);
                const size_t win = static_cast<size_t>((seq - p.first) / (p.rate * 2));
                if (win < windows.size()) windows[win].push_back(lat);
            }
            int gui_calls = 0;
            std::map<int, double> handled_at;  // each frame's first run of the live handler
            for (const BenchWindow::Handled& h : w.handled)
                if (in_phase(h.seq)) {
                    ++gui_calls;
                    if (!handled_at.emplace(h.seq, h.t).second) continue;
                    gui.push_back(h.t - sent_at[h.seq]);
                }
            // From the live handler to the start of updateRealtime: the window's
            // work, the call's way into the page and its wait for the page's thread.
            std::vector<double> into_page;
            for (const auto& [seq, s] : first_draw)
                if (handled_at.count(seq)) into_page.push_back(s->t0 - handled_at[seq]);
            std::string trend;
            for (const std::vector<double>& v : windows) {
                if (v.empty()) continue;
                char b[40];
                std::snprintf(b, sizeof b, "%s%.1f/%.1f", trend.empty() ? "" : "  ", quantile(v, 0.5), quantile(v, 1.0));
                trend += b;
            }
            std::printf("%4d/s %5d %5zu %6d %6d | %8.2f %8.2f %8.2f | %8.2f %8.2f | %8.2f %8.2f | %s\n", p.rate, p.count,
                        first_draw.size(), calls, gui_calls, quantile(drawn, 0.5), quantile(drawn, 0.99),
                        quantile(drawn, 1.0), quantile(frame, 0.5), quantile(frame, 0.99), quantile(gui, 0.5),
                        quantile(gui, 0.99), trend.c_str());
            std::printf("       live handler to updateRealtime p50 %.2f ms, p99 %.2f ms; updateRealtime itself p50 %.2f ms, p99 %.2f ms\n",
                        quantile(into_page, 0.5), quantile(into_page, 0.99), quantile(run, 0.5), quantile(run, 0.99));
            // The newest frame of the phase: drawn, and how long after it was sent.
            const int last = p.first + p.count - 1;
            if (first_draw.count(last))
                std::printf("       newest frame (#%d) drawn %.2f ms after it was sent\n", last,
                            first_draw[last]->t1 - sent_at[last]);
            else
                std::printf("       newest frame (#%d) never drawn\n", last);
            if (p.rate == 10)
                std::printf("       target p99 < 16 ms at 10/s: %s\n", quantile(drawn, 0.99) < 16 ? "met" : "MISSED");
            if (p.rate == 1000)
                std::printf("       flood: newest frame drawn within 1 s of the flood's end: %s\n",
                            first_draw.count(last) && first_draw[last]->t1 - sent_at[last] < 1000 ? "met" : "MISSED");
        }
        std::printf("\nsent: frames the peer sent; drawn: distinct frames the page drew; calls: updateRealtime runs\n"
                    "(a frame drawn more than once counts each time); gui: live-handler runs in the window.\n"
                    "drawn50/99/max: ms from send to the end of updateRealtime for each frame's first draw;\n"
                    "frame50/99: to the next animation frame after it; gui50/99: to the window's live handler.\n"
                    "By 2 s: the drawn latency p50/max of the frames sent in each 2 s of the phase (a growing\n"
                    "backlog shows as a rising trend). Page stamps are corrected by the offset above.\n"
                    "main-zone alerts raised (not shown): %d\n",
                    w.alerts);
        std::fflush(stdout);
    }
    return rc;
}

#include "bench_live_e2e.moc"
