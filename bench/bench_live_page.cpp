// The live tab's updateRealtime in QtWebEngine: row lists of 15 (the most the
// program sends), 20, 100, 200, 500 and 2,000 rows, each as the same list
// again, the same list with every price moved (as the feed's lists come), one
// swapped pair among the shown rows, and a full reshuffle. Prints
// the median time per update, the same with the layout the update leaves for
// the page (forced right after the call), and the DOM writes per update, counted by a
// MutationObserver on the table body (childList, attributes, characterData,
// subtree): those made during the call, those made afterwards by the row
// slide (animation frames and its timer), and, apart, the writes of the row
// overlays, which live beside the table in its wrapper.
//   QT_QPA_PLATFORM=offscreen bench/bench_live_page     (or under xvfb-run -a)

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/live_sample.h"
#include "feed/live/live_json.h"
#include "feed/live/live_list.h"
#include "page/page.h"
#include "tests/page/page_harness.h"

using pagetest::PageHarness;

namespace {

// The rows in the live order, as the program writes them; `tick` moves every
// price, as the feed's lists do from one to the next.
std::vector<std::string> live_rows(int n, int tick = 0) {
    struct Entry {
        pelamir::LiveStock s;
        int bucket;
        double rate;
    };
    std::vector<Entry> list;
    for (const benchlive::SampleStock& x : benchlive::sample_stocks(n)) {
        Entry e;
        e.s.code = x.code;
        e.s.name = x.name;
        e.s.price = pelamir::FeedNumber::of_integer(x.price + tick * 10);
        e.s.rate = pelamir::FeedNumber::of_decimal(x.rate);
        e.s.m_cap = pelamir::FeedNumber::of_integer(x.m_cap);
        e.s.value = pelamir::FeedNumber::of_integer(x.value);
        e.s.r_s = benchlive::rise_score(x.rate);
        e.s.v_s = benchlive::value_score(double(x.value), double(x.m_cap));
        e.s.t_s = e.s.r_s + e.s.v_s;
        e.s.zone = benchlive::zone_of(e.s.r_s, e.s.v_s);
        e.bucket = pelamir::live_bucket(e.s.r_s, e.s.v_s);
        e.rate = x.rate;
        list.push_back(e);
    }
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        if (a.bucket != b.bucket) return a.bucket < b.bucket;
        return a.rate > b.rate;
    });
    std::vector<std::string> rows;
    for (const Entry& e : list) {
        std::string r;
        pelamir::append_realtime_row(r, e.s);
        rows.push_back(r);
    }
    return rows;
}

std::string join(const std::vector<std::string>& rows) {
    std::string out = "[";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) out += ", ";
        out += rows[i];
    }
    return out + "]";
}

// The page-side driver: window._lbRun(texts, prime, iters, settle_ms) primes
// the table with `prime`, lets it settle, then runs `iters` updates cycling
// through `texts`, one per frame, or one per `settle_ms` when counting the
// slide's later writes too. The result lands in window._lbOut.
const char* kDriver = R"JS(
(function () {
  function nextFrame() { return new Promise(function (r) { requestAnimationFrame(function () { setTimeout(r, 0); }); }); }
  function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }
  function describe(recs, limit) {
    var out = [];
    for (var i = 0; i < recs.length && out.length < limit; i++) {
      var m = recs[i], t = m.target, d = t.nodeType === 1 ? t.tagName.toLowerCase() : '#text';
      if (t.nodeType === 1 && t.className) d += '.' + String(t.className).split(' ').join('.');
      var s = m.type + ' ' + d;
      if (m.type === 'attributes') s += ' @' + m.attributeName;
      out.push(s);
    }
    return out;
  }
  window._lbRun = function (texts, prime, iters, settle) {
    window._lbOut = null;
    var body = document.getElementById('rtB'), tw = body.closest('.tw');
    var opts = {childList: true, attributes: true, characterData: true, subtree: true};
    // Records delivered to a callback are gone from takeRecords(), so both keep them.
    var moBuf = [], ovBuf = [];
    var mo = new MutationObserver(function (r) { moBuf.push.apply(moBuf, r); });
    var ov = new MutationObserver(function (r) { ovBuf.push.apply(ovBuf, r); });
    function drain(obs, buf) { var all = buf.concat(obs.takeRecords()); buf.length = 0; return all; }
    function overlayOnly(recs) { return recs.filter(function (m) { return !body.contains(m.target) && m.target !== body; }); }
    (async function () {
      updateRealtime(prime);
      await sleep(450);
      mo.observe(body, opts);
      ov.observe(tw, opts);
      drain(mo, moBuf); drain(ov, ovBuf);
      var ms = [], lay = [], sync = [], later = [], over = [], sample = [];
      for (var i = 0; i < iters; i++) {
        var t0 = performance.now();
        updateRealtime(texts[i % texts.length]);
        var t1 = performance.now();
        if (settle === 0) { document.body.offsetHeight; lay.push(performance.now() - t0); }
        var r = drain(mo, moBuf);
        var o = overlayOnly(drain(ov, ovBuf));
        if (i === 0) sample = describe(r, 6).concat(describe(o, 6).map(function (s) { return 'overlay: ' + s; }));
        if (settle > 0) await sleep(settle); else await nextFrame();
        var r2 = drain(mo, moBuf);
        var o2 = overlayOnly(drain(ov, ovBuf));
        ms.push(t1 - t0); sync.push(r.length); later.push(r2.length); over.push(o.length + o2.length);
      }
      mo.disconnect(); ov.disconnect();
      window._lbOut = {ms: ms, lay: lay, sync: sync, later: later, over: over, sample: sample};
    })().catch(function (e) { window._lbOut = {error: String(e && e.stack || e)}; });
    return true;
  };
})();
)JS";

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))];
}
std::vector<double> numbers(const QVariant& v) {
    std::vector<double> out;
    for (const QVariant& x : v.toList()) out.push_back(x.toDouble());
    return out;
}

struct Run {
    std::vector<double> ms, lay, sync, later, over;
    QStringList sample;
    bool ok = false;
};

Run run(PageHarness& h, const QString& texts_js, const QString& prime_js, int iters, int settle_ms) {
    Run r;
    h.js(QStringLiteral("window._lbRun(%1, %2, %3, %4)").arg(texts_js, prime_js).arg(iters).arg(settle_ms), 60000);
    // Bounded wait: every update has at most settle_ms + a few frames.
    const int limit_ms = 10000 + iters * (settle_ms + 200);
    for (int waited = 0; waited < limit_ms; waited += 25) {
        const QVariant out = h.js(QStringLiteral("window._lbOut"));
        if (out.isValid() && !out.isNull()) {
            const QVariantMap m = out.toMap();
            if (m.contains(QStringLiteral("error"))) {
                std::fprintf(stderr, "page: %s\n", qPrintable(m.value(QStringLiteral("error")).toString()));
                return r;
            }
            r.ms = numbers(m.value(QStringLiteral("ms")));
            r.lay = numbers(m.value(QStringLiteral("lay")));
            r.sync = numbers(m.value(QStringLiteral("sync")));
            r.later = numbers(m.value(QStringLiteral("later")));
            r.over = numbers(m.value(QStringLiteral("over")));
            r.sample = m.value(QStringLiteral("sample")).toStringList();
            r.ok = true;
            return r;
        }
        PageHarness::pause(25);
    }
    std::fprintf(stderr, "the page did not finish in time\n");
    return r;
}

QString js_list(const std::vector<std::string>& texts) {
    QString out = QStringLiteral("[");
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i) out += QLatin1Char(',');
        out += pagetest::js_str(QString::fromStdString(texts[i]));
    }
    return out + QLatin1Char(']');
}

}  // namespace

int main(int argc, char** argv) {
    pagetest::prepare_environment();
    QApplication app(argc, argv);
    const int timed_iters = 60, counted_iters = 4, settle_ms = 450;
    int rc = 0;
    bool missed = false;
    {
        PageHarness h(QSize(1420, 820));
        if (!h.load(pelamir::get_html_template())) {
            std::fprintf(stderr, "%s\n", qPrintable(h.error()));
            return 1;
        }
        h.js(QStringLiteral("document.querySelector('[data-t=\"실시간\"]').click()"));
        h.js(QString::fromUtf8(kDriver));
        std::printf("%-9s %5s %9s %8s %8s %9s %9s | %10s %10s %10s\n", "case", "rows", "KB/update", "med_ms", "p90_ms",
                    "+lay_med", "+lay_p90", "body_sync", "body_later", "overlay");
        QStringList samples;
        for (int n : {15, 20, 100, 200, 500, 2000}) {
            std::vector<std::string> rows = live_rows(n);
            const std::string base = join(rows);
            std::vector<std::string> swapped_rows = rows;
            std::swap(swapped_rows[1], swapped_rows[4]);  // both among the 8 rows shown
            std::vector<std::string> shuffles;
            std::mt19937 rng(static_cast<unsigned>(n));
            for (int k = 0; k < 8; ++k) {
                std::vector<std::string> p = rows;
                std::shuffle(p.begin(), p.end(), rng);
                shuffles.push_back(join(p));
            }
            std::vector<std::string> ticks;
            for (int k = 1; k <= 8; ++k) ticks.push_back(join(live_rows(n, k)));
            const QString prime = pagetest::js_str(QString::fromStdString(base));
            struct Case {
                const char* name;
                QString texts;
            };
            // The swap case alternates, so every update swaps the pair again.
            const Case cases[] = {
                {"same", js_list({base})},
                {"prices", js_list(ticks)},
                {"swap", js_list({join(swapped_rows), base})},
                {"reshuffle", js_list(shuffles)},
            };
            for (const Case& c : cases) {
                const Run timed = run(h, c.texts, prime, timed_iters, 0);
                const Run counted = run(h, c.texts, prime, counted_iters, settle_ms);
                if (!timed.ok || !counted.ok) {
                    rc = 1;
                    continue;
                }
                std::printf("%-9s %5d %9.1f %8.3f %8.3f %9.3f %9.3f | %10.1f %10.1f %10.1f\n", c.name, n,
                            base.size() / 1024.0, median(timed.ms), quantile(timed.ms, 0.9), median(timed.lay),
                            quantile(timed.lay, 0.9), median(counted.sync), median(counted.later), median(counted.over));
                if (std::string(c.name) == "same" && n == 15 && !counted.sample.isEmpty())
                    samples << counted.sample;
                if (std::string(c.name) == "same" && median(counted.sync) + median(counted.later) > 0) missed = true;
            }
        }
        std::printf("med_ms/p90_ms: updateRealtime(text) itself, one update per frame, %d updates;\n"
                    "+lay_med/+lay_p90: the call and the style and layout it leaves, forced right after it;\n"
                    "body_sync: DOM writes in the table body during the call; body_later: in the %d ms after\n"
                    "(the row slide); overlay: writes to the row overlays beside the table (outside the body).\n"
                    "Write counts are medians of %d updates, each after %d ms of quiet.\n",
                    timed_iters, settle_ms, counted_iters, settle_ms);
        if (!samples.isEmpty()) {
            std::printf("writes of one unchanged update (15 rows), first of each kind:\n");
            for (const QString& s : samples) std::printf("  %s\n", qPrintable(s));
        }
        std::printf("target: an unchanged list makes no DOM write in the table body: %s\n",
                    rc ? "not measured" : (missed ? "MISSED" : "met"));
        std::fflush(stdout);
        if (!h.page()->errors.isEmpty())
            std::fprintf(stderr, "page errors: %s\n", qPrintable(h.page()->errors.join(QStringLiteral("; "))));
    }
    return rc;
}
