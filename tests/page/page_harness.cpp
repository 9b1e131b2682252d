/*
 * Drives the page document in a web view and turns its asynchronous calls into blocking ones by
 * running nested event loops with time limits. Scenes put themselves in a shared list during
 * static initialisation, and two runners walk that list, giving each scene a freshly loaded page.
 * One runner lets shoot() write PNG files; the other sets a file-wide check that shoot() calls
 * instead. Nearly everything else rests on js(), which load() also uses to learn when the bridge
 * is up.
 */
#include "tests/page/page_harness.h"

#include "page/page.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

#include <unistd.h>

#include <memory>

namespace pagetest {

// Qt requires the context-sharing attribute before the application object exists. Chromium won't
// start its sandbox as root, hence the variable for that user alone.
void prepare_environment() {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void RequestLog::interceptRequest(QWebEngineUrlRequestInfo& info) {
    urls << info.requestUrl().toString();
}

namespace {
// Set while check_shot_scenes runs: what a shot is handed to instead.
struct ShotChecking {
    // Points at the caller's check without owning it, so it may be set only while
    // check_shot_scenes runs. Null means shots go to files.
    const ShotCheck* check = nullptr;
    int settle_ms = 0;
} g_checking;
}  // namespace

bool shoot(PageHarness& h, const QString& path) {
    if (g_checking.check) {
        PageHarness::pause(g_checking.settle_ms);
        // The check gets the bare file name: "/tmp/x/live-light.png" becomes "live-light".
        return (*g_checking.check)(h, QFileInfo(path).completeBaseName());
    }
    // PAGE_SHOTS_AT=MS holds every animation at that point of its run, so the
    // shots of two builds compare pixel for pixel.
    bool timed = false;
    // timed tells an unset or non-numeric variable from a real 0, which holds the animations at
    // their start.
    const int at = qEnvironmentVariableIntValue("PAGE_SHOTS_AT", &timed);
    if (timed)
        h.js(QStringLiteral("document.getAnimations().forEach(function(a){a.pause();a.currentTime=%1;});0").arg(at));
    PageHarness::pause(400);  // let the frame settle before grabbing
    const QImage img = h.view()->grab().toImage();
    if (img.isNull() || !img.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A function-local static is built on first use, so scenes in other source files can register
// whatever order their statics are initialised in.
static std::vector<std::pair<QString, ShotFn>>& scenes() {
    static std::vector<std::pair<QString, ShotFn>> all;
    return all;
}

ShotScene::ShotScene(const char* name, ShotFn fn) { scenes().emplace_back(QString::fromUtf8(name), fn); }

int run_shot_scenes(int argc, char** argv) {
    prepare_environment();
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("page-shots");
    QStringList wanted;
    for (int i = 2; i < argc; ++i) wanted << QString::fromLocal8Bit(argv[i]);
    QDir().mkpath(out);
    bool ok = true;
    // Registration order across source files isn't fixed by the language, so sorting by name gives
    // every run the same order.
    std::sort(scenes().begin(), scenes().end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, fn] : scenes()) {
        if (!wanted.isEmpty() && !wanted.contains(name)) continue;
        PageHarness h(QSize(1420, 820));
        if (!h.load(pelamir::get_html_template())) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(h.error()));
            ok = false;
            continue;
        }
        ok &= fn(h, out);
        if (!h.page()->errors.isEmpty()) {
            std::fprintf(stderr, "%s: page errors:\n%s\n", qPrintable(name), qPrintable(h.page()->errors.join('\n')));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

bool check_shot_scenes(QSize size, const QStringList& skip, int settle_ms, const ShotCheck& check) {
    // Scenes that save pictures without going through shoot() still write files during a check.
    // They land in this temporary folder, which is removed on return.
    QTemporaryDir out;
    g_checking = {&check, settle_ms};
    bool ok = true;
    for (const auto& [name, fn] : scenes()) {
        if (skip.contains(name)) continue;
        PageHarness h(size);
        if (!h.load(pelamir::get_html_template())) {
            qWarning("%s: %s", qPrintable(name), qPrintable(h.error()));
            ok = false;
            continue;
        }
        if (!fn(h, out.path())) {
            qWarning("scene %s failed", qPrintable(name));
            ok = false;
        }
        if (!h.page()->errors.isEmpty()) {
            qWarning("%s: page errors:\n%s", qPrintable(name), qPrintable(h.page()->errors.join('\n')));
            ok = false;
        }
    }
    g_checking = {};
    return ok;
}

QString js_str(const QString& text) {
    // A one-element array is serialised and its brackets cut off, leaving the quoting to the JSON
    // writer: a"b gives ["a\"b"], then "a\"b".
    const QByteArray arr = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(arr.mid(1, arr.size() - 2));
}

QString skewed_clock_script() {
    return QStringLiteral(
        "(function(){var R=window._RealDate||Date;window._RealDate=R;window._clockSkew=0;"
        "function now(){return R.now()+window._clockSkew;}"
        "function D(){if(arguments.length===0)return new R(now());"
        "return new (Function.prototype.bind.apply(R,[null].concat([].slice.call(arguments))))();}"
        "D.prototype=R.prototype;D.now=now;D.UTC=R.UTC;D.parse=R.parse;window.Date=D;})()");
}

// The view owns the page, and the page owns the log and the channel. The bridge has no parent. The
// channel is in place before any document loads, so the page can find the bridge while it starts.
PageHarness::PageHarness(QSize size) {
    view_ = new QWebEngineView;
    page_ = new RecordingPage(view_);
    log_ = new RequestLog;
    log_->setParent(page_);
    page_->setUrlRequestInterceptor(log_);
    view_->setPage(page_);
    bridge_ = new FakeBridge;
    channel_ = new QWebChannel(page_);
    channel_->registerObject(QStringLiteral("bridge"), bridge_);
    page_->setWebChannel(channel_);
    view_->resize(size);
    view_->show();
}

PageHarness::~PageHarness() {
    // Takes the page, log and channel with it, so the channel is gone before the bridge it refers
    // to is deleted.
    delete view_;
    delete bridge_;
}

void PageHarness::pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool PageHarness::load(const QString& html) {
    error_.clear();
    QFile f(dir_.filePath(QStringLiteral("page.html")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(html.toUtf8()) < 0) {
        error_ = QStringLiteral("cannot write the page file");
        return false;
    }
    f.close();

    QEventLoop loop;
    bool done = false, ok = false;
    auto conn = QObject::connect(page_, &QWebEnginePage::loadFinished, &loop, [&](bool r) {
        done = true;
        ok = r;
        loop.quit();
    });
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    page_->load(QUrl::fromLocalFile(f.fileName()));
    // loadFinished may already have fired inside load(). Its quit() would then have hit a loop not
    // yet running, and exec() would sit until the 15 second timer.
    if (!done) loop.exec();
    QObject::disconnect(conn);
    if (!done || !ok) {
        error_ = done ? QStringLiteral("the page failed to load") : QStringLiteral("the page did not load in time");
        return false;
    }
    // A finished load doesn't mean a connected bridge, so the page's B is polled: 250 rounds of 20
    // ms, about 5 seconds plus the time of the scripts.
    for (int i = 0; i < 250; ++i) {
        if (js(QStringLiteral("B !== null")).toBool()) return true;
        pause(20);
    }
    error_ = QStringLiteral("the bridge did not connect");
    return false;
}

QVariant PageHarness::run(const QString& code) {
    const QVariant v = js(code);
    if (!error_.isEmpty()) qWarning("%s", qUtf8Printable(error_));
    return v;
}

QStringList PageHarness::texts(const QString& selector) {
    return run(QStringLiteral("[].map.call(document.querySelectorAll(%1),function(e){return e.textContent;})")
                   .arg(js_str(selector)))
        .toStringList();
}

QVariant PageHarness::js(const QString& code, int timeout_ms) {
    error_.clear();
    // The code travels as a string literal into an indirect eval, which runs it in global scope.
    // The outcome returns as JSON: 1+1 gives {"v":2} and a throw gives {"e":"..."}. Undefined
    // becomes null because JSON.stringify would drop the key.
    const QString wrapped = QStringLiteral(
        "(function(){try{var r=(0,eval)(%1);return JSON.stringify({v:r===undefined?null:r});}"
        "catch(e){return JSON.stringify({e:String(e&&e.stack||e)});}})()").arg(js_str(code));
    struct Pending {
        bool done = false;
        QVariant result;
        QPointer<QEventLoop> loop;
    };
    // The answer can arrive after a timeout, when this function has returned. The callback
    // therefore shares ownership of the state, and the loop pointer is cleared so a late answer
    // can't quit a dead loop.
    auto st = std::make_shared<Pending>();
    QEventLoop loop;
    st->loop = &loop;
    page_->runJavaScript(wrapped, [st](const QVariant& v) {
        st->done = true;
        st->result = v;
        if (st->loop) st->loop->quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    if (!st->done) loop.exec();
    st->loop = nullptr;
    if (!st->done) {
        error_ = QStringLiteral("script timed out: ") + code;
        return QVariant();
    }
    const QVariant* result = &st->result;
    const QVariantMap m = QJsonDocument::fromJson(result->toString().toUtf8()).toVariant().toMap();
    if (m.contains(QStringLiteral("e"))) {
        error_ = m.value(QStringLiteral("e")).toString();
        qWarning("page script failed: %s\n  in: %s", qUtf8Printable(error_), qUtf8Printable(code));
        return QVariant();
    }
    return m.value(QStringLiteral("v"));
}

bool PageHarness::flushBridge(int timeout_ms) {
    // The target is read before the marker is sent. js() returning only means the page has made
    // the call, so the counter is then polled in 10 ms steps until the marker arrives.
    const int want = bridge_->flushes + 1;
    js(QStringLiteral("B.flushMarker()"));
    for (int waited = 0; bridge_->flushes < want && waited < timeout_ms; waited += 10) pause(10);
    return bridge_->flushes >= want;
}

}  // namespace pagetest
