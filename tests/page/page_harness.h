#pragma once
// Loads the page document in a real QWebEngineView with a recording stand-in
// for the program's bridge, and runs page code synchronously (bounded waits).

#include <QObject>
#include <functional>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

class QWebChannel;
class QWebEngineView;

namespace pagetest {

// Call once in main before the application object exists.
void prepare_environment();

// Stand-in for the program's bridge: every slot the page may call records
// "name(arg, ...)" in `calls`.
class FakeBridge : public QObject {
    Q_OBJECT
public:
    QStringList calls;
    void clear() { calls.clear(); }

public slots:
    void onTabChanged(const QString& tab_name) { rec("onTabChanged", {tab_name}); }
    void onSaveStocks() { rec("onSaveStocks"); }
    void onFetchHigh() { rec("onFetchHigh"); }
    void onCaptureTheme() { rec("onCaptureTheme"); }
    void onToggleAutoRefresh() { rec("onToggleAutoRefresh"); }
    void onRequestMinChart(const QString& code) { rec("onRequestMinChart", {code}); }
    void onRequestSupportLine(const QString& code) { rec("onRequestSupportLine", {code}); }
    void onToggleTheme() { rec("onToggleTheme"); }
    void onManualSync() { rec("onManualSync"); }
    void onToggleTopmost(int state) { rec("onToggleTopmost", {QString::number(state)}); }
    void openUrl(const QString& url) { rec("openUrl", {url}); }
    void onToggleAlert(int state) { rec("onToggleAlert", {QString::number(state)}); }
    void onRefreshStats() { rec("onRefreshStats"); }
    bool onSaveOverride(const QString& data) { rec("onSaveOverride", {data}); return saveSucceeds; }
    QString onLoadOverrides() { rec("onLoadOverrides"); return overridesAnswer; }
    bool onResetOverride(const QString& key) { rec("onResetOverride", {key}); return saveSucceeds; }
    void onShowBriefing() { rec("onShowBriefing"); }
    bool onSaveBuyCalc(const QString& data) { rec("onSaveBuyCalc", {data}); return saveSucceeds; }
    QString onLoadBuyCalc() { rec("onLoadBuyCalc"); return buyCalcAnswer; }
    void onMinimize() { rec("onMinimize"); }
    void onClose() { rec("onClose"); }
    void onToggleTimer() { rec("onToggleTimer"); }
    void onOpenTimeline() { rec("onOpenTimeline"); }
    void onDsSessionChanged(const QString& s) { rec("onDsSessionChanged", {s}); }
    void onHistorySelectDate(const QString& date_str) { rec("onHistorySelectDate", {date_str}); }
    void onHistoryDateNav(const QString& d) { rec("onHistoryDateNav", {d}); }
    bool onSaveMyChecked(const QString& data) { rec("onSaveMyChecked", {data}); return saveSucceeds; }
    void onLoadJournal() { rec("onLoadJournal"); }
    bool onSaveJournal(const QString& date, const QString& memo) { rec("onSaveJournal", {date, memo}); return saveSucceeds; }
    void onToggleMute(int state) { rec("onToggleMute", {QString::number(state)}); }
    // Test only: calls arrive in order, so once this one is in, every call
    // the page made before it is in too.
    void flushMarker() { ++flushes; }

public:
    int flushes = 0;
    QString overridesAnswer = QStringLiteral("{}");  // what onLoadOverrides answers
    QString buyCalcAnswer = QStringLiteral("{}");    // what onLoadBuyCalc answers
    bool saveSucceeds = true;                         // what every save of a file answers

private:
    void rec(const QString& name, const QStringList& args = {}) {
        calls << name + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
};

// Page that keeps alert texts, console errors and every requested address.
class RecordingPage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;
    QStringList alerts;
    QStringList errors;

protected:
    void javaScriptAlert(const QUrl&, const QString& msg) override { alerts << msg; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString&) override {
        if (level == ErrorMessageLevel) errors << QStringLiteral("%1 (line %2)").arg(message).arg(line);
    }
};

class RequestLog : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    QStringList urls;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

class PageHarness {
public:
    explicit PageHarness(QSize size = QSize(1420, 820));
    ~PageHarness();
    PageHarness(const PageHarness&) = delete;
    PageHarness& operator=(const PageHarness&) = delete;

    // Writes `html` to a temporary file, loads it and waits until the bridge
    // is connected. False (with `error()` set) when that does not happen in time.
    bool load(const QString& html);
    QString error() const { return error_; }

    // Evaluates a script (its last expression is the result) and returns the
    // result as a JSON-compatible value. A thrown error fails with `error()` set
    // and returns an invalid value.
    QVariant js(const QString& code, int timeout_ms = 5000);
    QString str(const QString& code) { return js(code).toString(); }
    // The same, printing a failure as a warning: what the page tests call.
    QVariant run(const QString& code);
    // The text of every element the selector matches, in document order.
    QStringList texts(const QString& selector);

    // Waits until every bridge call the page made so far has arrived.
    bool flushBridge(int timeout_ms = 5000);
    // Lets the event loop run for a while.
    static void pause(int ms);

    QWebEngineView* view() const { return view_; }
    RecordingPage* page() const { return page_; }
    FakeBridge& bridge() { return *bridge_; }
    QStringList requests() const { return log_->urls; }

private:
    QTemporaryDir dir_;
    QWebEngineView* view_ = nullptr;
    RecordingPage* page_ = nullptr;
    QWebChannel* channel_ = nullptr;
    FakeBridge* bridge_ = nullptr;
    RequestLog* log_ = nullptr;
    QString error_;
};

// Grabs the view into a PNG at `path` after the frame has settled; prints the
// path, or the failure on standard error.
bool shoot(PageHarness& h, const QString& path);

// One scene of the screenshot tool: it fills a freshly loaded page and
// writes its PNG files into `out`. Scenes register themselves by name.
using ShotFn = bool (*)(PageHarness& h, const QString& out);
struct ShotScene {
    ShotScene(const char* name, ShotFn fn);
};

// The screenshot tool's main(): every scene (or those named after the output
// folder), each on a page of its own; fails on a failed grab or page errors.
//   page_shots OUTDIR [SCENE...]
int run_shot_scenes(int argc, char** argv);

// Looks at every scene's shots from a test: each scene but those in `skip`
// runs on a page of `size`, and where it would grab a shot, `check` gets the
// page (settled for `settle_ms`) and the shot's name ("live-light"). False
// when a check or a scene failed or a page reported errors.
using ShotCheck = std::function<bool(PageHarness& h, const QString& shot)>;
bool check_shot_scenes(QSize size, const QStringList& skip, int settle_ms, const ShotCheck& check);

// The text of a value as a JavaScript string literal.
QString js_str(const QString& text);

// Script that puts the page's clock `window._clockSkew` milliseconds (0 at
// first) ahead of the real one: Date.now() and `new Date()` follow it, and a
// test moves time on by adding to it. `new Date(...)` with arguments is untouched.
QString skewed_clock_script();

}  // namespace pagetest
