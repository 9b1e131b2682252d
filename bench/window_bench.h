// What the benchmarks that drive the real main window share: running a script
// in its page and waiting for the result, waiting on the event loop, and the
// quantile of a sample.
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace benchwin {

// Runs a script in the page and waits (bounded) for its result; an invalid
// QVariant when it did not come in time.
inline QVariant page_eval(QWebEnginePage* page, const QString& code, int timeout_ms = 10000) {
    QEventLoop loop;
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QVariant>();
    QPointer<QEventLoop> lp(&loop);
    page->runJavaScript(code, [done, result, lp](const QVariant& v) {
        *done = true;
        *result = v;
        if (lp) lp->quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    if (!*done) loop.exec();
    return *done ? *result : QVariant();
}

// Runs the event loop for `ms` milliseconds.
inline void pause_ms(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `cond` holds, looking every `poll_ms`, for at
// most about `timeout_ms`; what `cond` gives at the end.
inline bool wait_for(const std::function<bool()>& cond, int timeout_ms, int poll_ms = 10) {
    for (int waited = 0; waited < timeout_ms; waited += poll_ms) {
        if (cond()) return true;
        pause_ms(poll_ms);
    }
    return cond();
}

// The q-quantile (0..1) of a sample, NaN for none.
inline double quantile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(std::floor(q * v.size())))];
}

}  // namespace benchwin
