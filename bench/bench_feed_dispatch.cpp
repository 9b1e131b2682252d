// One "data" frame of the feed: parse, typed stocks, mailbox write and the
// queued handler, for 20, 200 and 2,000 stocks.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

#include "feed/feed_protocol.h"

using namespace pelamir;

namespace {

std::string data_frame(int n) {
    static const char* names[] = {"삼성전자", "SK하이닉스", "한미반도체", "에코프로비엠", "두산에너빌리티", "KODEX 레버리지"};
    static const char* zones[] = {"주력 영역", "매매 영역", "관찰 영역", "비매매 영역"};
    std::string s = R"({"type": "data", "stocks": [)";
    for (int i = 0; i < n; ++i) {
        if (i) s += ", ";
        s += R"({"code": ")" + std::to_string(100000 + i) + (i % 7 == 0 ? "_AL" : "") + R"(", "name": ")" +
             names[i % 6] + std::to_string(i) + R"(", "price": )" + std::to_string(1000 + i * 37) +
             R"(, "rate": )" + std::to_string(i % 30) + "." + std::to_string(i % 100) + R"(, "value": )" +
             std::to_string(500 + i * 13) + "." + std::to_string(i % 10) + R"(, "m_cap": )" +
             std::to_string(3000 + i * 611) + R"(, "zone": ")" + zones[i % 4] + R"("})";
    }
    return s + R"(], "zone": {"major": 4, "trade": 9}})";
}

struct Target : FeedTarget {
    Mailbox<FeedStocksPtr> data;
    Mailbox<Json> zone;
    FeedMailboxes boxes;
    int queued = 0;
    Target() {
        boxes.data = &data;
        boxes.zone = &zone;
    }
    bool hand_over(const std::function<void(const FeedMailboxes&)>& write, FeedHandlers h) override {
        if (write) write(boxes);
        queued += (h.first != nullptr) + (h.second != nullptr);
        return true;
    }
    void index_merged(const Json&) override {}
};

void BM_DataFrame(benchmark::State& state) {
    const std::string frame = data_frame(static_cast<int>(state.range(0)));
    FeedDispatcher d;
    Target t;
    for (auto _ : state) {
        d.dispatch(frame.data(), frame.size(), t);
        benchmark::DoNotOptimize(t.data.get());
    }
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
}

// The parse alone, for comparison: what simdjson itself takes.
void BM_ParseOnly(benchmark::State& state) {
    const std::string frame = data_frame(static_cast<int>(state.range(0)));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        benchmark::DoNotOptimize(parser.parse(frame.data(), frame.size()).get(doc));
    }
}

}  // namespace

BENCHMARK(BM_ParseOnly)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataFrame)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
