// The whole statistics refresh at 1,000, 5,000 and 20,000 picks: the program
// side (store read, records, script) and the page side (updateStats in
// QtWebEngine, whose simulator and weekday view walk the profit tab's rows,
// loaded first as at start-up). Prints medians of several runs.
//   xvfb-run -a bench/bench_stats_page     (or QT_QPA_PLATFORM=offscreen)

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>

#include "bench/profit_sample.h"
#include "page/page.h"
#include "tests/page/page_harness.h"
#include "views/profit_view.h"
#include "views/stats_view.h"

using pagetest::PageHarness;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double program_ms, page_ms, in_page_ms, slider_ms;
};

// Runs `script` in the page and waits until it has run; the time inside the
// page comes back in *in_page_ms.
bool run_timed(PageHarness& h, const QString& script, double* in_page_ms) {
    QEventLoop loop;
    bool done = false;
    h.page()->runJavaScript(QStringLiteral("window._bt0=performance.now();") + script +
                            QStringLiteral(";window._bt1=performance.now();"));
    h.page()->runJavaScript(QStringLiteral("window._bt1-window._bt0"), [&](const QVariant& v) {
        *in_page_ms = v.toDouble();
        done = true;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!done) loop.exec();
    return done;
}

// One refresh as the program makes it, then one slider step.
bool refresh(PageHarness& h, const QString& store, Figures* f) {
    QElapsedTimer t;
    t.start();
    const QString script =
        QString::fromStdString(pelamir::stats_script(pelamir::build_stats_records(pelamir::load_csv(store))));
    f->program_ms = t.nsecsElapsed() / 1e6;
    t.restart();
    if (!run_timed(h, script, &f->in_page_ms)) return false;
    f->page_ms = t.nsecsElapsed() / 1e6;
    return run_timed(h, QStringLiteral("stSimSlider.value=String(1+Math.floor(Math.random()*19)/2);stSimUpdate()"),
                     &f->slider_ms);
}

}  // namespace

int main(int argc, char** argv) {
    pagetest::prepare_environment();
    QApplication app(argc, argv);
    const int runs = 15;
    int rc = 0;
    {
        PageHarness h(QSize(1420, 820));
        if (!h.load(pelamir::get_html_template())) {
            std::fprintf(stderr, "%s\n", qPrintable(h.error()));
            return 1;
        }
        h.js(QStringLiteral("document.querySelector('[data-t=\"통계\"]').click()"));
        std::printf("%7s %11s %9s %9s %9s %10s\n", "picks", "program_ms", "page_ms", "in_page", "total_ms", "slider_ms");
        for (int n : {1000, 5000, 20000}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("profit_tracker.csv"));
            if (!pelamir::save_csv(benchprofit::sample_store(n), path)) {
                std::fprintf(stderr, "cannot write the store\n");
                return 1;
            }
            // The profit tab's rows, as the start-up load sends them before the statistics.
            h.js(QString::fromStdString(pelamir::profit_script(pelamir::build_profit_payload(pelamir::load_csv(path)))));
            std::vector<double> prog, page, in, slider;
            Figures f{};
            for (int i = 0; i < runs; ++i) {
                if (!refresh(h, path, &f)) {
                    std::fprintf(stderr, "the page did not answer\n");
                    rc = 1;
                }
                prog.push_back(f.program_ms);
                page.push_back(f.page_ms);
                in.push_back(f.in_page_ms);
                slider.push_back(f.slider_ms);
            }
            const double p = median(prog), g = median(page);
            std::printf("%7d %11.2f %9.2f %9.2f %9.2f %10.2f\n", n, p, g, median(in), p + g, median(slider));
        }
        std::printf("program_ms: store read + records + script text; page_ms: from handing the script to the page\n"
                    "until it has run; in_page: updateStats inside the page; total_ms = program_ms + page_ms;\n"
                    "slider_ms: one slider step (stSimUpdate) inside the page.\n");
        std::fflush(stdout);
    }
    return rc;
}
