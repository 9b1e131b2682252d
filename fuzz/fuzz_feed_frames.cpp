// Feed input on any bytes: the WebSocket reader, then every whole message
// through the parse and hand-over. Each message either fails as a whole
// (nothing written, nothing queued) or writes what it queues a handler for;
// the reader never yields a message beyond its limit. The fast reading of
// "data" messages and the general parse take every message alike, and again
// with its texts' non-ASCII characters as \u escapes, as a server written in
// a dynamic runtime sends them; also with a live list's ceiling of two.
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/live_frames.h"
#include "feed/wire/feed_protocol.h"
#include "feed/wire/ws_frame.h"

using namespace pelamir;

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz_feed_frames: %s\n", what);
    std::abort();
}

struct Target : FeedTarget {
    Mailbox<FeedStocksPtr> data;
    Mailbox<DsPending> ds;
    Mailbox<Json> zone, price, support_line, min_chart, today, all_close, index, theme, ds_saved;
    Mailbox<ThemeRatePending> theme_rate_pending;
    FeedMailboxes boxes{&data, &zone, &ds, &price, &support_line, &min_chart, &today, &all_close, &index,
                        &theme_rate_pending, &theme, &ds_saved};
    int writes = 0, queued = 0;
    bool hand_over(const std::function<void(const FeedMailboxes&)>& write, FeedHandlers h) override {
        if (write) {
            write(boxes);
            ++writes;
        }
        queued += (h.first != nullptr) + (h.second != nullptr);
        return true;
    }
    void index_merged(const Json& merged) override {
        if (!merged.is_object()) broken("merged index is not an object");
        (void)json_dump_kept(merged);
    }
};

constexpr size_t kMax = 1 << 16;

std::string number_dump(const FeedNumber& n) {
    if (n.is_integer) return "i" + std::to_string(n.integer);
    uint64_t bits;
    std::memcpy(&bits, &n.decimal, sizeof bits);
    return "d" + std::to_string(bits);
}

// Everything a live list holds, as text.
std::string list_dump(const FeedStocksPtr& p) {
    if (!p) return "<none>";
    std::string out = "fault=" + p->fault;
    for (const FeedStock& s : p->stocks) {
        out += "|" + std::string(s.code) + "/" + std::string(s.name) + "/" + std::string(s.zone) + "/" +
               number_dump(s.price) + "/" + number_dump(s.rate) + "/" + number_dump(s.value) + "/" +
               number_dump(s.m_cap) + "/" + std::to_string(s.bad) + "/" + std::string(s.fault) + "/";
        for (bool b : {s.has_code, s.has_name, s.has_price, s.has_rate, s.has_value, s.has_m_cap, s.has_zone})
            out += b ? '1' : '0';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FeedDispatcher dispatcher, general(false);
    // The same two readers with a live list's ceiling of two entries: what
    // each keeps, and the entries past it that each reads past, agree too.
    static FeedDispatcher short_fast(true, 2), short_general(false, 2);
    Target t, g, st, sg;
    const char* bytes = reinterpret_cast<const char*>(data);
    // The first byte says how the rest is used: as one message, or as a
    // server byte stream cut into two reads at a point it also gives.
    if (size == 0) return 0;
    std::vector<std::string> messages;
    if (data[0] & 1) {
        messages.emplace_back(bytes + 1, size - 1);
    } else {
        ws::FrameReader reader(kMax);
        const size_t cut = 1 + (size > 2 ? data[1] % (size - 1) : 0);
        try {
            reader.feed(bytes + 1, cut - 1);
            reader.feed(bytes + cut, size - cut);
        } catch (const ws::ProtocolError&) {
        }
        ws::Event e;
        while (reader.next(&e)) {
            if (e.payload.size() > kMax) broken("message beyond the limit");
            if (e.kind == ws::Event::message) messages.push_back(e.payload);
            if (e.kind != ws::Event::message && e.payload.size() > 125) broken("control frame beyond 125 bytes");
        }
    }
    const size_t received = messages.size();
    for (size_t i = 0; i < received; ++i) {
        std::string escaped = benchlive::escaped_frame(messages[i]);
        if (escaped != messages[i]) messages.push_back(std::move(escaped));
    }
    for (const std::string& m : messages) {
        const int writes = t.writes, queued = t.queued;
        std::string fast_error = "-", general_error = "-";
        try {
            general.dispatch(m.data(), m.size(), g);
        } catch (const FeedError& e) {
            general_error = e.what();
        }
        try {
            dispatcher.dispatch(m.data(), m.size(), t);
        } catch (const FeedError& e) {
            fast_error = e.what();
        }
        if (fast_error != general_error) broken("the fast and the general reading fail apart");
        if (t.queued != g.queued || list_dump(t.data.get_or(nullptr)) != list_dump(g.data.get_or(nullptr)) ||
            (t.zone.has() ? json_dump_kept(*t.zone.get()) : "-") != (g.zone.has() ? json_dump_kept(*g.zone.get()) : "-"))
            broken("the fast and the general reading differ");
        std::string short_fast_error = "-", short_general_error = "-";
        try {
            short_general.dispatch(m.data(), m.size(), sg);
        } catch (const FeedError& e) {
            short_general_error = e.what();
        }
        try {
            short_fast.dispatch(m.data(), m.size(), st);
        } catch (const FeedError& e) {
            short_fast_error = e.what();
        }
        if (short_fast_error != short_general_error || short_fast_error != fast_error ||
            list_dump(st.data.get_or(nullptr)) != list_dump(sg.data.get_or(nullptr)))
            broken("the two readers with a short ceiling differ");
        if (auto p = st.data.get_or(nullptr); p && p->stocks.size() > 2) broken("a list past its ceiling");
        if (fast_error != "-") {
            if (t.writes != writes || t.queued != queued) broken("a failing message wrote or queued");
            continue;
        }
        if (t.writes > writes && t.queued == queued) broken("a write without a queued handler");
    }
    // What the mailboxes hold can be written out again.
    if (auto v = t.ds.get()) {
        if (v->size() > 3 + DsPending::kMaxOtherSessions) broken("strong-stock sessions beyond the bound");
        for (const DsSessionStocks& s : v->sessions()) {
            if (!s.stocks) broken("a waiting session without a list");
            for (const FeedStock& f : s.stocks->stocks) (void)f.fault.size();
        }
    }
    if (auto v = t.theme_rate_pending.get())
        for (const Json& u : v->updates()) (void)json_dump_kept(u);
    if (auto v = t.data.get(); v && *v)
        for (const FeedStock& s : (*v)->stocks) (void)s.fault.size();
    return 0;
}
