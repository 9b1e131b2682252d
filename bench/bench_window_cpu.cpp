// The window's cost at rest: the real program (build/pelamir) against the
// local peer (build/devpeer) under the current X display, with a fresh home
// folder, the way a user runs it. Shows each of the nine tabs in turn, in the
// dark look and then in the light one, then minimises the window and
// restores it, then hides it and shows it again, and prints per state the CPU
// time of the main process and of its page processes (every process below
// it) as a share of one core over a fixed span.
//
// The tabs, the settings switch of the look and the minimise button are
// clicked in the page through the engine's developer-tools endpoint on
// 127.0.0.1 (connected only for the click, never while measuring); the first
// figure, the live tab the program starts on, is taken before that endpoint
// was ever used. Without a window manager on the display, the bench does a
// window manager's part itself: on the minimise button's request it unmaps
// the window and marks it iconic, and restores it by mapping it and marking
// it normal; "hidden" unmaps the window without a change of state, the way a
// desktop hides the windows of another workspace.
//
// The peer publishes no new briefing during the run, so the "Z뉴스" badge
// blinks only in the state made for it: the live tab with the badge lit the
// way the program's poll lights it. After each state the page is asked how
// many animations run in it and whether the badge blinks. --pause=NAMES pauses the page's animations of
// those names ("all" for every one, "script" for those made by script) from
// the first tab on, to see what they cost.
//   DISPLAY=:N bench/bench_window_cpu [--seconds=N] [--settle=N] [--dark-only]
//                                     [--pause=NAME,...] [--program=PATH] [--peer=PATH]

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/window_bench.h"

using benchwin::pause_ms;
using benchwin::wait_for;

namespace {

// ---- CPU time of a process tree, from /proc -----------------------------------

// utime + stime of one process in clock ticks; -1 when it is gone.
long long process_ticks(int pid, int* ppid = nullptr) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray s = f.readAll();
    // The name in parentheses may hold blanks: the fields follow its last ')'.
    const int close = s.lastIndexOf(')');
    if (close < 0) return -1;
    const QList<QByteArray> fields = s.mid(close + 2).split(' ');
    // fields[0] is the state (field 3 of the file); ppid is field 4, utime 14, stime 15.
    if (fields.size() < 13) return -1;
    if (ppid) *ppid = fields[1].toInt();
    return fields[11].toLongLong() + fields[12].toLongLong();
}

struct Ticks {
    long long main = 0, pages = 0;
    int page_processes = 0;
};

// The main process and every process below it (the engine's zygotes, its
// page and utility processes).
Ticks tree_ticks(int root) {
    std::map<int, int> parent;
    std::map<int, long long> ticks;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = name.toInt(&ok);
        if (!ok) continue;
        int ppid = 0;
        const long long t = process_ticks(pid, &ppid);
        if (t < 0) continue;
        parent[pid] = ppid;
        ticks[pid] = t;
    }
    Ticks out;
    out.main = ticks.count(root) ? ticks[root] : 0;
    for (const auto& [pid, t] : ticks) {
        if (pid == root) continue;
        for (int p = parent[pid]; p > 1; p = parent.count(p) ? parent[p] : 0)
            if (p == root) {
                out.pages += t;
                ++out.page_processes;
                break;
            }
    }
    return out;
}

double load_average() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readAll().split(' ').value(0).toDouble();
}

// ---- the window manager's part, through the X server ------------------------

class Display {
public:
    Display() {
        _c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(_c)) return;
        _root = xcb_setup_roots_iterator(xcb_get_setup(_c)).data->root;
        _pid_atom = atom("_NET_WM_PID");
        _wm_state = atom("WM_STATE");
    }
    ~Display() {
        if (_c) xcb_disconnect(_c);
    }
    bool ok() const { return _c && !xcb_connection_has_error(_c); }

    // The program's main window: a top-level window of that process, shown,
    // and larger than the small helper windows the toolkit keeps.
    xcb_window_t find_window(int pid) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(_c, xcb_query_tree(_c, _root), nullptr);
        if (!tree) return 0;
        xcb_window_t found = 0;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            xcb_get_property_reply_t* p =
                xcb_get_property_reply(_c, xcb_get_property(_c, 0, kids[i], _pid_atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool mine = p && xcb_get_property_value_length(p) == 4 &&
                              *static_cast<const uint32_t*>(xcb_get_property_value(p)) == static_cast<uint32_t>(pid);
            free(p);
            if (!mine) continue;
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(_c, xcb_get_geometry(_c, kids[i]), nullptr);
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(_c, xcb_get_window_attributes(_c, kids[i]), nullptr);
            if (g && a && g->width > 400 && a->map_state == XCB_MAP_STATE_VIEWABLE) found = kids[i];
            free(g);
            free(a);
        }
        free(tree);
        return found;
    }
    // Iconic (3) or normal (1), the way a window manager marks a window.
    void set_state(xcb_window_t w, uint32_t state) {
        const uint32_t value[2] = {state, 0};
        xcb_change_property(_c, XCB_PROP_MODE_REPLACE, w, _wm_state, _wm_state, 32, 2, value);
        xcb_flush(_c);
    }
    void map(xcb_window_t w) {
        xcb_map_window(_c, w);
        xcb_flush(_c);
    }
    void unmap(xcb_window_t w) {
        xcb_unmap_window(_c, w);
        xcb_flush(_c);
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(_c, xcb_intern_atom(_c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    xcb_connection_t* _c = nullptr;
    xcb_window_t _root = 0;
    xcb_atom_t _pid_atom = 0, _wm_state = 0;
};

// ---- the page, through the engine's developer-tools endpoint ------------------

class PageControl {
public:
    explicit PageControl(quint16 port) : _port(port) {}

    // The page's value of `expression` (JSON-compatible), or an invalid value
    // when the endpoint, the page or the answer is not there in time.
    QVariant eval(const QString& expression) {
        const QString target = page_socket();
        if (target.isEmpty()) return QVariant();
        QWebSocket ws;
        QVariant result;
        bool answered = false;
        QObject::connect(&ws, &QWebSocket::textMessageReceived, [&](const QString& text) {
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            if (o.value(QStringLiteral("id")).toInt() != 1) return;
            result = o.value(QStringLiteral("result")).toObject().value(QStringLiteral("result")).toObject()
                         .value(QStringLiteral("value")).toVariant();
            answered = true;
        });
        QObject::connect(&ws, &QWebSocket::connected, [&] {
            QJsonObject params{{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}};
            QJsonObject msg{{QStringLiteral("id"), 1}, {QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
                            {QStringLiteral("params"), params}};
            ws.sendTextMessage(QString::fromUtf8(QJsonDocument(msg).toJson(QJsonDocument::Compact)));
        });
        ws.open(QUrl(target));
        wait_for([&] { return answered; }, 10000);
        ws.close();
        pause_ms(50);
        return answered ? result : QVariant();
    }
    // Clicks the element the selector finds, the way a press on it does.
    bool click(const QString& selector) {
        const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact));
        return eval(QStringLiteral("(function(){var e=document.querySelector(%1[0]);if(!e)return false;e.click();return true;})()")
                        .arg(quoted))
            .toBool();
    }

private:
    // The program's page among the endpoint's targets.
    QString page_socket() {
        if (!_socket.isEmpty()) return _socket;
        QNetworkAccessManager net;
        QNetworkReply* r = net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json").arg(_port))));
        wait_for([&] { return r->isFinished(); }, 5000);
        for (const QJsonValue& v : QJsonDocument::fromJson(r->readAll()).array()) {
            const QJsonObject t = v.toObject();
            if (t.value(QStringLiteral("type")).toString() == QLatin1String("page") &&
                t.value(QStringLiteral("url")).toString().endsWith(QLatin1String(".html")))
                _socket = t.value(QStringLiteral("webSocketDebuggerUrl")).toString();
        }
        delete r;
        return _socket;
    }
    quint16 _port;
    QString _socket;
};

// ---- the run ------------------------------------------------------------------

QString arg_value(const QStringList& args, const QString& name, const QString& fallback) {
    for (const QString& a : args)
        if (a.startsWith(name + QLatin1Char('='))) return a.mid(name.size() + 1);
    return fallback;
}

quint16 free_port() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

QString read_port(const QString& file) {
    QString port;
    wait_for([&] {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) port = QString::fromLatin1(f.readAll().trimmed());
        return !port.isEmpty();
    }, 10000, 50);
    return port;
}

struct Row {
    QString state;
    double main = 0, pages = 0, load = 0;
    int page_processes = 0;
};

// The text padded to `width` columns of a terminal (Hangul takes two).
QByteArray padded(const QString& text, int width) {
    int w = 0;
    for (const QChar c : text) w += c.unicode() >= 0x1100 ? 2 : 1;
    return (text + QString(std::max(0, width - w), QLatin1Char(' '))).toUtf8();
}

// What runs in the page: its running animations and the badge's blink.
const char* kPageState =
    "(function(){var n=document.getAnimations().filter(function(a){return a.playState==='running';}).length;"
    "var b=document.getElementById('cbBriefing');"
    "return n+(b&&b.classList.contains('briefing-new')?' blink':'');})()";

// Pauses the named animations, now and as new ones start.
const char* kPause =
    "(function(names){var all=names.indexOf('all')>=0;function p(){document.getAnimations().forEach(function(a){"
    "if(a.playState==='running'&&(all||names.indexOf(a.animationName||'script')>=0))a.pause();});}"
    "p();window._benchPause=setInterval(p,250);return true;})(%1)";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const QString program = arg_value(args, QStringLiteral("--program"), build + QStringLiteral("/pelamir"));
    const QString peer_path = arg_value(args, QStringLiteral("--peer"), build + QStringLiteral("/devpeer"));
    const int seconds = std::max(1, arg_value(args, QStringLiteral("--seconds"), QStringLiteral("10")).toInt());
    const int settle = std::max(0, arg_value(args, QStringLiteral("--settle"), QStringLiteral("3")).toInt());
    const bool dark_only = args.contains(QStringLiteral("--dark-only"));
    const QStringList pause = arg_value(args, QStringLiteral("--pause"), QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_window_cpu: needs an X display (DISPLAY)\n");
        return 2;
    }
    Display x;
    if (!x.ok()) {
        std::fprintf(stderr, "bench_window_cpu: cannot open the display\n");
        return 2;
    }

    QTemporaryDir tmp;
    const QString home = tmp.path() + QStringLiteral("/home");
    for (const char* d : {"", "/.config", "/.cache", "/.local/share", "/tmp"}) QDir().mkpath(home + QLatin1String(d));
    const QString key = QStringLiteral("bench_local_key_0000000000000000"), token = QStringLiteral("bench_local_token_0");

    QProcess peer;
    QProcessEnvironment peer_env = QProcessEnvironment::systemEnvironment();
    peer_env.insert(QStringLiteral("UBUNTU_API_KEY"), key);
    peer_env.insert(QStringLiteral("KIWOOM_SERVER_TOKEN"), token);
    peer.setProcessEnvironment(peer_env);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.setStandardOutputFile(QProcess::nullDevice());
    peer.start(peer_path, {QStringLiteral("--port-file"), tmp.path() + QStringLiteral("/port"),
                           QStringLiteral("--ws-port-file"), tmp.path() + QStringLiteral("/ws"),
                           QStringLiteral("--briefing-every"), QStringLiteral("1440")});
    const QString port = read_port(tmp.path() + QStringLiteral("/port")), ws = read_port(tmp.path() + QStringLiteral("/ws"));
    if (!peer.waitForStarted() || port.isEmpty() || ws.isEmpty()) {
        std::fprintf(stderr, "bench_window_cpu: the peer did not start (%s)\n", qPrintable(peer_path));
        return 1;
    }

    // The program's environment: the user's own (display, engine settings)
    // with a fresh home and the six settings pointed at the peer.
    const quint16 devtools = free_port();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    env.remove(QStringLiteral("APPDATA"));
    const QString base = QStringLiteral("http://127.0.0.1:") + port;
    env.insert(QStringLiteral("AUTH_SERVER_URL"), base);
    env.insert(QStringLiteral("UBUNTU_API_URL"), base);
    env.insert(QStringLiteral("BRIEFING_STATUS_URL"), base + QStringLiteral("/briefing_status.json"));
    env.insert(QStringLiteral("KIWOOM_SERVER_URL"), QStringLiteral("ws://127.0.0.1:") + ws);
    env.insert(QStringLiteral("UBUNTU_API_KEY"), key);
    env.insert(QStringLiteral("KIWOOM_SERVER_TOKEN"), token);
    env.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QStringLiteral("127.0.0.1:%1").arg(devtools));
    if (geteuid() == 0) env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

    QProcess prog;
    prog.setProcessEnvironment(env);
    prog.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    prog.setStandardOutputFile(QProcess::nullDevice());
    prog.start(program, {});
    if (!prog.waitForStarted()) {
        std::fprintf(stderr, "bench_window_cpu: cannot start %s\n", qPrintable(program));
        return 1;
    }
    const int pid = static_cast<int>(prog.processId());
    std::vector<Row> rows;
    PageControl page(devtools);
    bool page_used = false;  // the first state is measured before the endpoint is
    auto measure = [&](const QString& state) {
        pause_ms(settle * 1000);
        const Ticks a = tree_ticks(pid);
        pause_ms(seconds * 1000);
        const Ticks b = tree_ticks(pid);
        const double per_core = 100.0 / sysconf(_SC_CLK_TCK) / seconds;
        Row r{state, (b.main - a.main) * per_core, (b.pages - a.pages) * per_core, load_average(), b.page_processes};
        const QString running = page_used ? page.eval(QString::fromUtf8(kPageState)).toString() : QStringLiteral("-");
        std::printf("%s %7.1f %7.1f %7.1f   %5.2f   %s\n", padded(r.state, 26).constData(), r.main, r.pages,
                    r.main + r.pages, r.load, qPrintable(running));
        std::fflush(stdout);
        rows.push_back(r);
    };
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "bench_window_cpu: %s\n", what);
        prog.terminate();
        prog.waitForFinished(15000);
        peer.terminate();
        peer.waitForFinished(5000);
        return 1;
    };

    // The window, then the page's first lists: the start-up sync and the
    // feed's lists every second.
    xcb_window_t win = 0;
    if (!wait_for([&] { return (win = x.find_window(pid)) != 0; }, 30000, 100)) return fail("no window appeared");
    pause_ms(10000);
    std::printf("%s, %d s per state after %d s to settle; %% of one core\n", qPrintable(program), seconds, settle);
    std::printf("%s %7s %7s %7s   %5s   %s\n", padded(QStringLiteral("state"), 26).constData(), "main", "pages", "sum",
                "load", "animations");
    measure(QStringLiteral("실시간 (at start)"));

    page_used = true;
    if (!wait_for([&] { return page.eval(QStringLiteral("typeof B!=='undefined'&&!!B")).toBool(); }, 20000, 200))
        return fail("the page's bridge did not come up");
    if (!pause.isEmpty() &&
        !page.eval(QString::fromUtf8(kPause).arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(pause)).toJson(QJsonDocument::Compact)))).toBool())
        return fail("the animations could not be paused");
    const char* tabs[] = {"당일강세", "테마포착", "실시간", "Z분석", "수익률 집계", "내 매매 집계",
                          "통계", "일별 히스토리", "오늘의 관심종목"};
    for (int look = 0; look < (dark_only ? 1 : 2); ++look) {
        if (look == 1) {
            // The settings popup's look switch, then the popup closed.
            if (!page.click(QStringLiteral("#btnSettings")) || !page.click(QStringLiteral("#sTheme")) ||
                !page.click(QStringLiteral("#sClose")))
                return fail("the look could not be switched");
            if (!wait_for([&] { return page.eval(QStringLiteral("document.body.classList.contains('light')")).toBool(); },
                          10000, 200))
                return fail("the page did not take the light look");
        }
        for (const char* t : tabs) {
            if (!page.click(QStringLiteral("[data-t=\"%1\"]").arg(QString::fromUtf8(t)))) return fail("a tab is missing");
            measure(QString::fromUtf8(t) + (look ? QStringLiteral(" (light)") : QString()));
        }
        if (look == 0) {
            page.eval(QStringLiteral("checkBriefingNew('bench')"));
            measure(QStringLiteral("오늘의 관심종목, Z뉴스 lit"));
            page.eval(QStringLiteral("checkBriefingNew('')"));
        }
    }

    // Minimised through the title bar's button, the way a user does; the
    // window manager's part follows.
    if (!page.click(QStringLiteral("[data-t=\"실시간\"]")) || !page.click(QStringLiteral("#btnMin")))
        return fail("the minimise button is missing");
    pause_ms(300);
    x.set_state(win, 3);
    x.unmap(win);
    measure(QStringLiteral("minimised"));
    x.map(win);
    x.set_state(win, 1);
    measure(QStringLiteral("restored"));
    x.unmap(win);
    measure(QStringLiteral("hidden"));
    x.map(win);
    measure(QStringLiteral("shown again"));
    std::printf("main: the program's process; pages: the %d processes below it (the engine's page and helper\n"
                "processes); load: the host's one-minute load average after the state's span; animations: those\n"
                "running in the page after it (\"blink\": the Z뉴스 badge blinks)%s.\n",
                rows.empty() ? 0 : rows.back().page_processes,
                pause.isEmpty() ? "" : qPrintable(QStringLiteral("; paused from the first tab on: ") + pause.join(QStringLiteral(", "))));

    prog.terminate();
    if (!prog.waitForFinished(20000)) prog.kill();
    peer.terminate();
    peer.waitForFinished(5000);
    return 0;
}
