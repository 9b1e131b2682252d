// The whole profit refresh at 1,000, 5,000 and 20,000 picks: the program side
// (store read, payload, script) and the page side (the script handed to the
// page in QtWebEngine until it has run). Prints medians of several runs.
//   xvfb-run -a bench/bench_profit_page     (or QT_QPA_PLATFORM=offscreen)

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

using pagetest::PageHarness;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double program_ms, page_ms, in_page_ms;
    size_t bytes;
};

// One refresh as the program makes it: the script alone, then a marker whose
// answer comes back once the page has run the script.
bool refresh(PageHarness& h, const QString& store, Figures* f) {
    QElapsedTimer t;
    t.start();
    const QString script =
        QString::fromStdString(pelamir::profit_script(pelamir::build_profit_payload(pelamir::load_csv(store))));
    f->program_ms = t.nsecsElapsed() / 1e6;
    f->bytes = static_cast<size_t>(script.toUtf8().size());
    t.restart();
    QEventLoop loop;
    bool done = false;
    h.page()->runJavaScript(QStringLiteral("window._bt0=performance.now();") + script +
                            QStringLiteral(";window._bt1=performance.now();"));
    h.page()->runJavaScript(QStringLiteral("window._bt1-window._bt0"), [&](const QVariant& v) {
        f->in_page_ms = v.toDouble();
        done = true;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!done) loop.exec();
    f->page_ms = t.nsecsElapsed() / 1e6;
    return done;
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
        h.js(QStringLiteral("document.querySelector('[data-t=\"수익률 집계\"]').click()"));
        std::printf("%-7s %7s %10s %11s %9s %9s %9s\n", "F", "picks", "script_KB", "program_ms", "page_ms", "in_page",
                    "total_ms");
        for (int variant = 0; variant < 2; ++variant) {
            // What-if: the shell's F on one cached number format (the same text).
            if (variant == 1)
                h.js(QStringLiteral("(function(){var nf=new Intl.NumberFormat('ko-KR');"
                                    "window.F=function(n){if(!n&&n!=='0')return '';return nf.format(Number(n));};})()"));
            for (int n : {1000, 5000, 20000}) {
                QTemporaryDir dir;
                const QString path = dir.filePath(QStringLiteral("profit_tracker.csv"));
                if (!pelamir::save_csv(benchprofit::sample_store(n), path)) {
                    std::fprintf(stderr, "cannot write the store\n");
                    return 1;
                }
                std::vector<double> prog, page, in;
                Figures f{};
                for (int i = 0; i < runs; ++i) {
                    if (!refresh(h, path, &f)) {
                        std::fprintf(stderr, "the page did not answer\n");
                        rc = 1;
                    }
                    prog.push_back(f.program_ms);
                    page.push_back(f.page_ms);
                    in.push_back(f.in_page_ms);
                }
                const double p = median(prog), g = median(page);
                std::printf("%-7s %7d %10.1f %11.2f %9.2f %9.2f %9.2f\n", variant ? "cached" : "shell", n,
                            f.bytes / 1024.0, p, g, median(in), p + g);
            }
        }
        std::printf("program_ms: store read + payload + script text; page_ms: from handing the script to the page\n"
                    "until it has run; in_page: its run time inside the page (without parsing the script);\n"
                    "total_ms = program_ms + page_ms. \"cached\": the shell's F on one Intl.NumberFormat.\n");
        std::fflush(stdout);
    }
    return rc;
}
