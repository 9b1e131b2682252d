// The live path against a frozen copy of the one it replaced: every message
// of a sequence read by both (the same failures with the same texts, the same
// records, zone counts and handlers), then every list taken by both live
// lists from the same start, the state advancing on each side as the window
// advances it (the same rows JSON, status, alerts, current top stocks and
// main-zone state, or the same failure). The sequences: the recorded frames,
// the benchmarks' sessions, the fuzz target's seeds, and the recorded frames
// cut and altered byte by byte; the recorded frames and the sessions each
// with their texts as raw UTF-8 and as \u escapes.
#include <QtTest>

#include <cstring>
#include <string>
#include <vector>

#include "bench/live_frames.h"
#include "feed/live/data_frame.h"
#include "feed/wire/feed_protocol.h"
#include "feed/live/live_json.h"
#include "feed/live/live_list.h"
#include "feed/wire/ws_frame.h"
#include "tests/feed/feed_boxes.h"
#include "tests/feed/feed_dump.h"
#include "tests/feed/live/reference/live_path_ref.h"

using namespace pelamir;

namespace {

std::string file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

template <class S>
std::string live_stock_dump(const S& s) {
    return std::string(s.code) + "|" + std::string(s.name) + "|" + num(s.price) + "|" + num(s.rate) + "|" + num(s.value) +
           "|" + num(s.m_cap) + "|" + std::to_string(s.r_s) + std::to_string(s.v_s) + std::to_string(s.t_s) + "|" +
           std::string(s.zone) + "|" + std::string(s.zone_color) + "|" + std::string(s.size_class);
}
template <class V>
std::vector<std::string> live_list_dump(const V& v) {
    std::vector<std::string> out;
    for (const auto& s : v) out.push_back(live_stock_dump(s));
    return out;
}
template <class C>
std::vector<std::string> sorted_codes(const C& c) {
    std::vector<std::string> out;
    for (const auto& x : c) out.push_back(std::string(x));
    std::sort(out.begin(), out.end());
    return out;
}
template <class A>
std::vector<std::string> alerts_dump(const A& alerts) {
    std::vector<std::string> out;
    for (const auto& a : alerts) {
        std::string s = std::string(a.mode) + ":";
        for (const auto& n : a.names) s += std::string(n) + ",";
        out.push_back(s);
    }
    return out;
}

QString where(const std::string& label, size_t i) { return QString::fromStdString(label) + " #" + QString::number(i); }

// Both sides of one session: the old and the new live list with their own
// kept state, and the new dispatcher with its mailboxes.
struct Both {
    FeedDispatcher dispatcher;
    FeedBoxes boxes;
    // The old side's state.
    std::unordered_set<std::string> old_codes;
    std::vector<liveref::LiveStock> old_list, old_top;
    // The new side's, kept the way the window keeps it.
    CodeSet new_codes;
    LiveStockList new_list, new_top;
    LiveUpdate scratch;
    size_t lists = 0, refused = 0, alerts = 0, messages_failed = 0;

    // One message through both readers; true when it was a "data" message
    // read alike (then both lists are taken by the live lists too).
    void message(const std::string& text, const std::string& label, size_t i, bool alerts_on) {
        const QString at = where(label, i);
        bool old_failed = false, new_failed = false;
        std::string old_error, new_error;
        liveref::Message m;
        try {
            m = liveref::read_message(text.data(), text.size());
        } catch (const liveref::FeedError& e) {
            old_failed = true;
            old_error = e.what();
        }
        boxes.queued.clear();
        try {
            dispatcher.dispatch(text.data(), text.size(), boxes);
        } catch (const FeedError& e) {
            new_failed = true;
            new_error = e.what();
        }
        QVERIFY2(old_failed == new_failed, qPrintable(at + ": " + QString::fromStdString(old_error + " / " + new_error)));
        if (old_failed) {
            ++messages_failed;
            QCOMPARE(new_error, old_error);
            QVERIFY2(boxes.queued.isEmpty(), qPrintable(at));
            return;
        }
        switch (m.kind) {
            case liveref::Message::ignored:
            case liveref::Message::ds_skipped:
                QVERIFY2(boxes.queued.isEmpty(), qPrintable(at));
                return;
            case liveref::Message::other:
                QVERIFY2(!boxes.queued.contains("_ws_data_cb") && !boxes.queued.contains("_ws_ds_data_cb"), qPrintable(at));
                return;
            case liveref::Message::ds_data: {
                QCOMPARE(boxes.queued, QStringList{"_ws_ds_data_cb"});
                std::vector<DsSessionStocks> got;
                boxes.ds.update([&](DsPending& p) { got = p.take(); });
                QVERIFY2(got.size() == 1, qPrintable(at));
                QCOMPARE(got[0].session, m.session);
                QCOMPARE(got[0].fault, m.session_fault);
                QCOMPARE(feed_list_dump(*got[0].stocks), feed_list_dump(m.stocks));
                return;
            }
            case liveref::Message::data:
                break;
        }
        QCOMPARE(boxes.queued, m.has_zone ? QStringList({"_ws_zone_cb", "_ws_data_cb"}) : QStringList{"_ws_data_cb"});
        if (m.has_zone) QCOMPARE(json_dump_kept(*boxes.zone.get()), json_dump_kept(m.zone));
        const FeedStocksPtr list = boxes.data.get_or(nullptr);
        QVERIFY2(list, qPrintable(at));
        const std::vector<std::string> old_dump = feed_list_dump(m.stocks), new_dump = feed_list_dump(*list);
        QVERIFY2(new_dump == old_dump, qPrintable(at + ": the records differ"));
        live_list(m.stocks, list, at, alerts_on);
    }

    void live_list(const liveref::FeedStocks& old_in, const FeedStocksPtr& new_in, const QString& at, bool alerts_on) {
        ++lists;
        bool old_failed = false, new_failed = false;
        std::string old_error, new_error;
        liveref::LiveUpdate o;
        try {
            o = liveref::select_live(old_in, old_codes, old_list, alerts_on);
        } catch (const liveref::LiveListError& e) {
            old_failed = true;
            old_error = e.what();
        }
        try {
            select_live(new_in, new_codes, new_list, alerts_on, scratch);
        } catch (const LiveListError& e) {
            new_failed = true;
            new_error = e.what();
        }
        QVERIFY2(old_failed == new_failed, qPrintable(at + ": " + QString::fromStdString(old_error + " / " + new_error)));
        if (old_failed) {
            ++refused;
            QCOMPARE(new_error, old_error);
            return;
        }
        QCOMPARE(scratch.rows_json, o.rows_json);
        QCOMPARE(scratch.status, o.status);
        QCOMPARE(alerts_dump(scratch.alerts), alerts_dump(o.alerts));
        QCOMPARE(live_list_dump(scratch.top.stocks()), live_list_dump(o.top));
        QCOMPARE(live_list_dump(scratch.major_list.stocks()), live_list_dump(o.major_list));
        QCOMPARE(sorted_codes(scratch.major_codes), sorted_codes(o.major_codes));
        // What the timeline writes of the top stocks.
        std::string old_json, new_json;
        for (const auto& s : o.top) liveref::append_live_stock(old_json, s);
        for (const auto& s : scratch.top.stocks()) append_live_stock(new_json, s);
        QCOMPARE(new_json, old_json);
        // The whole list in order, ordered only when it is read.
        QCOMPARE(scratch.size(), o.ordered.size());
        std::vector<LiveStock> whole;
        for (size_t i = 0; i < scratch.size(); ++i) whole.push_back(scratch.stock(i));
        QCOMPARE(live_list_dump(whole), live_list_dump(o.ordered));
        alerts += o.alerts.size();
        // Both sides keep what the window keeps.
        old_codes = std::move(o.major_codes);
        old_list = std::move(o.major_list);
        old_top = std::move(o.top);
        std::swap(new_codes, scratch.major_codes);
        std::swap(new_list, scratch.major_list);
        std::swap(new_top, scratch.top);
    }
};

// The messages of a fuzz seed, read as the fuzz target reads it.
std::vector<std::string> seed_messages(const std::string& bytes) {
    std::vector<std::string> out;
    if (bytes.empty()) return out;
    if (static_cast<unsigned char>(bytes[0]) & 1) {
        out.push_back(bytes.substr(1));
    } else {
        ws::FrameReader reader(1 << 16);
        const size_t size = bytes.size();
        const size_t cut = 1 + (size > 2 ? static_cast<unsigned char>(bytes[1]) % (size - 1) : 0);
        try {
            reader.feed(bytes.data() + 1, cut - 1);
            reader.feed(bytes.data() + cut, size - cut);
        } catch (const ws::ProtocolError&) {
        }
        ws::Event e;
        while (reader.next(&e))
            if (e.kind == ws::Event::message) out.push_back(e.payload);
    }
    // Then each again with its texts escaped.
    const size_t received = out.size();
    for (size_t i = 0; i < received; ++i) {
        std::string escaped = benchlive::escaped_frame(out[i]);
        if (escaped != out[i]) out.push_back(std::move(escaped));
    }
    return out;
}

// The recorded frames with their texts as raw UTF-8, or as \u escapes.
std::vector<std::string> recorded_frames(bool escaped) {
    return benchlive::read_frames(escaped ? PELAMIR_SOURCE_DIR "/tests/feed/live/data/live_frames_escaped.jsonl"
                                          : PELAMIR_SOURCE_DIR "/tests/feed/live/data/live_frames.jsonl");
}

}  // namespace

class TestLiveEquivalence : public QObject {
    Q_OBJECT
private slots:
    // The recorded frames in order, alerts on; then again with the alert
    // setting switched now and then (the state advances either way).
    void recordedFrames_data() {
        QTest::addColumn<bool>("escaped");
        QTest::addColumn<int>("alertsOffEvery");
        for (const bool escaped : {false, true}) {
            const char* encoding = escaped ? "escaped" : "raw UTF-8";
            QTest::addRow("%s, alerts on", encoding) << escaped << 0;
            QTest::addRow("%s, alerts switched", encoding) << escaped << 3;
        }
    }
    void recordedFrames() {
        QFETCH(bool, escaped);
        QFETCH(int, alertsOffEvery);
        const std::vector<std::string> frames = recorded_frames(escaped);
        QVERIFY(frames.size() > 100);
        Both b;
        for (size_t i = 0; i < frames.size(); ++i) {
            b.message(frames[i], "recorded", i, alertsOffEvery == 0 || i % alertsOffEvery != 0);
            if (QTest::currentTestFailed()) return;
        }
        // The sequence reaches what it was made for.
        QVERIFY(b.lists > 90);
        QVERIFY(b.refused >= 8);
        QVERIFY(b.messages_failed >= 12);
        if (alertsOffEvery == 0) QVERIFY(b.alerts >= 10);
    }

    // The two recordings hold the same frames, line for line: the escaped one
    // is the other with every non-ASCII character of its texts escaped. The
    // fast reader takes a frame in the one encoding exactly when it takes it
    // in the other (the escaped frames do not go the slow road).
    void recordingsInStep() {
        const std::vector<std::string> raw = recorded_frames(false), escaped = recorded_frames(true);
        QCOMPARE(escaped.size(), raw.size());
        DataFrameReader reader;
        size_t taken = 0;
        for (size_t i = 0; i < raw.size(); ++i) {
            QVERIFY2(escaped[i] == benchlive::escaped_frame(raw[i]), qPrintable(where("line", i)));
            DataFrame a, b;
            const bool fast = reader.read(raw[i].data(), raw[i].size(), &a);
            QVERIFY2(reader.read(escaped[i].data(), escaped[i].size(), &b) == fast, qPrintable(where("line", i)));
            taken += fast;
        }
        QVERIFY2(taken > 100, qPrintable(QString::number(taken)));
    }

    // The benchmarks' sessions: many stocks, the order and the zones moving.
    void benchmarkSessions_data() {
        QTest::addColumn<bool>("escaped");
        QTest::addColumn<int>("stocks");
        QTest::addColumn<int>("frames");
        for (const bool escaped : {false, true}) {
            const char* encoding = escaped ? "escaped" : "raw UTF-8";
            QTest::addRow("200 stocks, %s", encoding) << escaped << 200 << 300;
            QTest::addRow("2,000 stocks, %s", encoding) << escaped << 2000 << 30;
        }
    }
    void benchmarkSessions() {
        QFETCH(bool, escaped);
        QFETCH(int, stocks);
        QFETCH(int, frames);
        Both b;
        const std::vector<benchlive::SampleStock> pool = benchlive::sample_stocks(stocks);
        for (int f = 0; f < frames; ++f) {
            const std::string frame = benchlive::session_frame(pool, f);
            b.message(escaped ? benchlive::escaped_frame(frame) : frame, "session", static_cast<size_t>(f), true);
            if (QTest::currentTestFailed()) return;
        }
        QCOMPARE(b.lists, size_t(frames));
        QVERIFY(b.alerts > 0);
    }

    void fuzzSeeds() {
        const QDir dir(PELAMIR_SOURCE_DIR "/fuzz/corpus/fuzz_feed_frames");
        const QStringList seeds = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY(!seeds.isEmpty());
        Both b;
        size_t n = 0;
        for (const QString& name : seeds) {
            const std::string bytes = file_bytes(dir.filePath(name));
            // As the fuzz target takes it, and each seed also as one whole message.
            std::vector<std::string> messages = seed_messages(bytes);
            messages.push_back(bytes);
            for (const std::string& m : messages) {
                b.message(m, name.toStdString(), n++, true);
                if (QTest::currentTestFailed()) return;
            }
        }
        QVERIFY(b.lists > 0);
    }

    // The recorded frames cut short and altered one byte at a time: text that
    // is no longer JSON must fail alike, text that still is must read alike.
    void alteredFrames_data() {
        QTest::addColumn<bool>("escaped");
        QTest::newRow("raw UTF-8") << false;
        QTest::newRow("escaped") << true;
    }
    void alteredFrames() {
        QFETCH(bool, escaped);
        const std::vector<std::string> frames = recorded_frames(escaped);
        const char replacements[] = {'"', '}', ']', ',', ':', '1', '-', '.', 'e', '\\', ' ', 'n', '{', '[', '\0', '\x80'};
        Both b;
        size_t n = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::string& f = frames[i];
            if (f.size() < 8) continue;
            for (size_t k = 0; k < 24; ++k) {
                const size_t at = (k * 7919 + i * 104729) % f.size();
                std::string cut = f.substr(0, at);
                b.message(cut, "cut", n++, true);
                std::string changed = f;
                changed[at] = replacements[(k + i) % sizeof replacements];
                b.message(changed, "changed", n++, true);
                std::string dropped = f;
                dropped.erase(at, 1);
                b.message(dropped, "dropped", n++, true);
                if (QTest::currentTestFailed()) return;
            }
        }
        QVERIFY(b.messages_failed > 1000);
        QVERIFY(b.lists > 1000);
    }
};

QTEST_APPLESS_MAIN(TestLiveEquivalence)
#include "test_live_equivalence.moc"
