#include "feed/live/live_list.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "feed/live/live_json.h"

namespace pelamir {

const std::vector<std::string> forbidden = {
    "KODEX", "TIGER", "KBSTAR", "ARIRANG", "KOSEF", "HANARO", "ACE", "SOL", "스팩", "ETN", "레버리지",
    "인버스", "블룸버그", "선물", "S&P", "WTI", "N2", "PLUS", "VITA", "BNK", "파워", "마이티",
    "히어로", "타임폴리오", "TIMEFOLIO", "FOCUS", "WOORI", "RISE", "TREX", "KOACT", "TIME", "KB", "KTOP",
};

namespace {

constexpr std::string_view MAIN_ZONE = "주력 영역";
constexpr std::string_view TRADE_ZONE = "매매 영역";
constexpr std::string_view NO_ZONE = "비매매 영역";

enum ZoneKind : uint8_t { ZONE_MAIN, ZONE_TRADE, ZONE_OTHER };


// The zone a record stands in: the server's text, or the default.
std::string_view zone_of(const FeedStock& f) {
    return (f.has_zone && !(f.bad & FeedStock::BAD_ZONE)) ? f.zone : NO_ZONE;
}

// The forbidden words found by their first two bytes (Latin letters in upper
// case): a name is scanned once, and only where some word begins with the
// two bytes there is a word compared. Every word has at least two bytes.
struct WordIndex {
    unsigned char up[256];
    uint64_t pairs[65536 / 64] = {};
    std::vector<const std::string*> by_first[256];
    WordIndex() {
        for (int c = 0; c < 256; ++c) up[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        for (const std::string& w : forbidden) {
            const unsigned pair = static_cast<unsigned char>(w[0]) << 8 | static_cast<unsigned char>(w[1]);
            pairs[pair >> 6] |= uint64_t(1) << (pair & 63);
            by_first[static_cast<unsigned char>(w[0])].push_back(&w);
        }
    }
};
const WordIndex& word_index() {
    static const WordIndex index;
    return index;
}

inline int bucket_of(int r, int v) {
    if (r == 3 && v == 3) return 0;
    if (r >= 2 && v >= 2) return 1;
    if ((r == 1 && v >= 2) || (r >= 2 && v == 1) || (r == 1 && v == 3) || (r == 3 && v == 1)) return 2;
    return 3;
}

// ---- codes by hash -------------------------------------------------------------

inline uint64_t load_bytes(const char* p, size_t n) {
    uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
}

// Two short texts compared a word at a time (the library's compare is a
// call, and these are a few bytes long).
inline bool same_text(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (load_bytes(p + i, 8) != load_bytes(q + i, 8)) return false;
        return load_bytes(p + n - 8, 8) == load_bytes(q + n - 8, 8);
    }
    if (n >= 4) return load_bytes(p, 4) == load_bytes(q, 4) && load_bytes(p + n - 4, 4) == load_bytes(q + n - 4, 4);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

ZoneKind zone_kind(std::string_view z) {
    if (z.size() == MAIN_ZONE.size()) {
        if (same_text(z, MAIN_ZONE)) return ZONE_MAIN;
        if (same_text(z, TRADE_ZONE)) return ZONE_TRADE;
    }
    return ZONE_OTHER;
}

// A code's hash from two overlapping words (codes are a few bytes long).
inline uint64_t code_hash(std::string_view s) {
    const char* p = s.data();
    const size_t n = s.size();
    uint64_t a, b;
    if (n >= 8) {
        a = load_bytes(p, 8);
        b = load_bytes(p + n - 8, 8);
        for (size_t i = 8; i + 8 < n; i += 8) a = (a ^ load_bytes(p + i, 8)) * 0x9E3779B97F4A7C15ull;
    } else if (n >= 4) {
        a = load_bytes(p, 4);
        b = load_bytes(p + n - 4, 4);
    } else {
        a = n ? load_bytes(p, 1) | load_bytes(p + n / 2, 1) << 8 | load_bytes(p + n - 1, 1) << 16 : 0;
        b = 0;
    }
    uint64_t h = (a ^ (b * 0xFF51AFD7ED558CCDull) ^ (n << 56)) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

size_t table_size(size_t n) {
    size_t size = 16;
    while (size < n * 2) size *= 2;
    return size;
}

// ---- ordering --------------------------------------------------------------------

// Ascending order of this key is the live order within a bucket: the rate
// falling. Rates here are above 0 and finite, whose bits grow with them.
inline uint64_t falling_rate_key(double rate) {
    uint64_t bits;
    std::memcpy(&bits, &rate, sizeof bits);
    return ~bits;
}

using RankKey = LiveUpdate::RankKey;

// The live order within a bucket: the rate falling, then the place received.
inline bool before(const RankKey& a, const RankKey& b) { return a.rate > b.rate || (a.rate == b.rate && a.at < b.at); }

// Keys in the order received sort stably on the rate alone.
void insertion_by_rate(RankKey* v, size_t n) {
    for (size_t i = 1; i < n; ++i) {
        const RankKey e = v[i];
        size_t j = i;
        for (; j > 0 && e.rate > v[j - 1].rate; --j) v[j] = v[j - 1];
        v[j] = e;
    }
}

// Insertion sort that gives up (false, the keys still all there) after
// `budget` moves: for keys that are nearly in order.
bool insertion_sort(RankKey* v, size_t n, size_t budget) {
    for (size_t i = 1; i < n; ++i) {
        const RankKey e = v[i];
        size_t j = i;
        for (; j > 0 && before(e, v[j - 1]); --j) {
            v[j] = v[j - 1];
            if (--budget == 0) {
                v[j - 1] = e;
                return false;
            }
        }
        v[j] = e;
    }
    return true;
}

// Stable radix passes on `bytes` bytes of a key (lowest first); a byte all
// keys share is skipped.
template <class Key>
void radix(RankKey*& from, RankKey*& to, size_t n, int bytes, Key key) {
    uint32_t counts[8][256];
    std::memset(counts, 0, sizeof(uint32_t) * 256 * static_cast<size_t>(bytes));
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = key(from[i]);
        for (int d = 0; d < bytes; ++d) ++counts[d][(k >> (8 * d)) & 255];
    }
    for (int d = 0; d < bytes; ++d) {
        uint32_t* c = counts[d];
        if (c[(key(from[0]) >> (8 * d)) & 255] == n) continue;
        uint32_t at = 0;
        for (int b = 0; b < 256; ++b) {
            const uint32_t k = c[b];
            c[b] = at;
            at += k;
        }
        for (size_t i = 0; i < n; ++i) to[c[(key(from[i]) >> (8 * d)) & 255]++] = from[i];
        std::swap(from, to);
    }
}

int bytes_for(size_t n) { return n <= 0xFF ? 1 : n <= 0xFFFF ? 2 : n <= 0xFFFFFF ? 3 : 4; }

// Sorts one bucket's keys (in the order received). Short buckets by
// insertion, runs of them merged. Long ones start from the order their
// stocks had in the list before last (new ones after, as received), since
// lists come nearly in the order of the one before, and are sorted by
// insertion; when that is not nearly in order after all, by a radix sort on
// the place received and then on the rate's bytes.
constexpr size_t kMergedBucket = 160;

void order_bucket(RankKey* v, size_t n, RankKey* tmp, size_t list_size, size_t seed_range) {
    constexpr size_t kRun = 24, kMerged = kMergedBucket;
    if (n <= kRun) {
        insertion_by_rate(v, n);
        return;
    }
    if (n <= kMerged) {
        // (in the order received, so the rate alone keeps equal ones in it)
        for (size_t i = 0; i < n; i += kRun) insertion_by_rate(v + i, std::min(kRun, n - i));
        RankKey* from = v;
        RankKey* to = tmp;
        for (size_t width = kRun; width < n; width *= 2) {
            for (size_t lo = 0; lo < n; lo += 2 * width) {
                const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
                size_t a = lo, b = mid, o = lo;
                while (a < mid && b < hi) to[o++] = from[b].rate > from[a].rate ? from[b++] : from[a++];
                while (a < mid) to[o++] = from[a++];
                while (b < hi) to[o++] = from[b++];
            }
            std::swap(from, to);
        }
        if (from != v) std::copy(from, from + n, v);
        return;
    }
    RankKey* from = v;
    RankKey* to = tmp;
    radix(from, to, n, bytes_for(seed_range), [](const RankKey& k) { return uint64_t(k.seed); });
    if (from != v) std::copy(from, from + n, v);
    if (insertion_sort(v, n, 4 * n + 64)) return;
    from = v;
    to = tmp;
    radix(from, to, n, bytes_for(list_size), [](const RankKey& k) { return uint64_t(k.at); });
    radix(from, to, n, 8, [](const RankKey& k) { return falling_rate_key(k.rate); });
    if (from != v) std::copy(from, from + n, v);
}

// The live order: by bucket (a stable count), then within each bucket, on
// small keys; then the entries are put in that order. `work.ordered` still
// holds the list before last, whose order is where the sort starts.
void order(std::vector<LiveEntry>& v, LiveUpdate& work, const std::vector<LiveEntry>& before_last) {
    const size_t n = v.size();
    size_t start[5] = {};
    for (const LiveEntry& e : v) ++start[e.bucket + 1];
    bool long_bucket = false;
    for (int b = 1; b < 5; ++b) long_bucket = long_bucket || start[b] > kMergedBucket;
    for (int b = 1; b < 5; ++b) start[b] += start[b - 1];
    // Each code's place in the list before last, when a bucket is long.
    std::vector<std::pair<uint64_t, uint32_t>>& seeds = work.work_seeds;
    seeds.assign(long_bucket ? table_size(before_last.size()) : 1, {0, 0});
    const size_t mask = seeds.size() - 1;
    for (uint32_t r = 0; long_bucket && r < before_last.size(); ++r) {
        const uint64_t h = before_last[r].hash;
        size_t at = h & mask;
        while (seeds[at].second && seeds[at].first != h) at = (at + 1) & mask;
        if (!seeds[at].second) seeds[at] = {h, r + 1};
    }
    auto seed_of = [&](uint64_t h, uint32_t i) -> uint32_t {
        for (size_t at = h & mask;; at = (at + 1) & mask) {
            if (!seeds[at].second) return static_cast<uint32_t>(before_last.size()) + i;
            if (seeds[at].first == h) return seeds[at].second - 1;
        }
    };
    std::vector<RankKey>& keys = work.work_keys;
    std::vector<RankKey>& tmp = work.work_keys_tmp;
    keys.resize(n);
    tmp.resize(n);
    size_t at[4] = {start[0], start[1], start[2], start[3]};
    for (uint32_t i = 0; i < n; ++i) keys[at[v[i].bucket]++] = {v[i].rate, i, long_bucket ? seed_of(v[i].hash, i) : i};
    for (int b = 0; b < 4; ++b)
        order_bucket(keys.data() + start[b], start[b + 1] - start[b], tmp.data(), n, before_last.size() + n);
    std::vector<LiveEntry>& sorted = work.work_entries;
    sorted.resize(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = v[keys[i].at];
    v.swap(sorted);
}

// ---- names seen before ------------------------------------------------------------

// A name's hash, as codes are hashed.
inline uint64_t name_hash(std::string_view s) { return code_hash(s) * 0x9E3779B97F4A7C15ull + s.size(); }

// The word filter's answer for a name, from the names seen before when it
// was seen; the table is emptied when it grows past its bound.
bool forbidden_seen(LiveUpdate& w, std::string_view name) {
    constexpr size_t kSlots = 8192, kMaxNames = kSlots / 2, kMaxText = 1 << 20;
    if (w.names_seen.size() != kSlots) w.names_seen.assign(kSlots, {});
    const uint64_t hash = name_hash(name);
    size_t at = hash & (kSlots - 1);
    for (;; at = (at + 1) & (kSlots - 1)) {
        const LiveUpdate::NameSeen& s = w.names_seen[at];
        if (!s.used) break;
        if (s.hash == hash && same_text(std::string_view(w.names_text.data() + s.at, s.size), name))
            return s.forbidden;
    }
    const bool forbidden = is_forbidden_name(name);
    if (w.names_count >= kMaxNames || w.names_text.size() + name.size() > kMaxText) {
        w.names_seen.assign(kSlots, {});
        w.names_text.clear();
        w.names_count = 0;
        at = hash & (kSlots - 1);
    }
    LiveUpdate::NameSeen& s = w.names_seen[at];
    s.used = true;
    s.hash = hash;
    s.at = static_cast<uint32_t>(w.names_text.size());
    s.size = static_cast<uint32_t>(name.size());
    s.forbidden = forbidden;
    w.names_text.append(name);
    ++w.names_count;
    return forbidden;
}

// ---- writing ---------------------------------------------------------------------

LiveStock make_stock(const LiveEntry& e) {
    const FeedStock& f = *e.f;
    LiveStock s;
    s.code = f.code;
    s.name = f.name;
    s.price = (f.has_price && !(f.bad & FeedStock::BAD_PRICE)) ? f.price : FeedNumber::of_integer(0);
    s.rate = f.rate;
    s.m_cap = f.has_m_cap ? f.m_cap : FeedNumber::of_integer(0);
    s.value = f.value;
    s.r_s = e.r_s;
    s.v_s = e.v_s;
    s.t_s = e.r_s + e.v_s;
    const std::string_view zone = zone_of(f);
    s.zone = zone;
    s.zone_color = zone_color(zone);
    s.size_class = e.large ? "대형" : "중소형";
    return s;
}

void append_count(std::string& out, size_t n) {
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, n);
    out.append(b, static_cast<size_t>(r.ptr - b));
}

}  // namespace

const char* zone_color(std::string_view zone) {
    if (zone == MAIN_ZONE) return "#f87171";
    if (zone == TRADE_ZONE) return "#818cf8";
    if (zone == "관찰 영역") return "#606060";
    return "#404040";
}

int rise_score(double rate) { return rate >= 10.0 ? 3 : rate >= 5.0 ? 2 : 1; }

int value_score(double value, double m_cap) {
    if (m_cap >= 100000) return value >= 25000 ? 3 : value >= 10000 ? 2 : 1;
    return value >= 10000 ? 3 : value >= 5000 ? 2 : 1;
}

int live_bucket(int r, int v) { return bucket_of(r, v); }

bool is_forbidden_name(std::string_view name) {
    const WordIndex& idx = word_index();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name.data());
    const size_t n = name.size();
    if (n < 2) return false;
    unsigned prev = idx.up[p[0]];
    for (size_t i = 1; i < n; ++i) {
        const unsigned cur = idx.up[p[i]];
        const unsigned pair = prev << 8 | cur;
        prev = cur;
        if (!((idx.pairs[pair >> 6] >> (pair & 63)) & 1)) continue;
        const size_t at = i - 1;
        for (const std::string* w : idx.by_first[idx.up[p[at]]]) {
            const size_t len = w->size();
            if (at + len > n) continue;
            size_t k = 1;
            while (k < len && idx.up[p[at + k]] == static_cast<unsigned char>((*w)[k])) ++k;
            if (k == len) return true;
        }
    }
    return false;
}

// ---- CodeSet -----------------------------------------------------------------------

CodeSet::CodeSet(std::initializer_list<std::string> codes) {
    for (const std::string& c : codes) insert(c);
}

CodeSet& CodeSet::operator=(const CodeSet& o) {
    if (this == &o) return *this;
    clear();
    for (std::string_view c : o) insert(c);
    return *this;
}

size_t CodeSet::count(std::string_view code) const {
    if (_slots.empty()) return 0;
    const uint64_t hash = code_hash(code);
    const size_t mask = _slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const uint32_t s = _slots[at];
        if (!s) return 0;
        if (_hashes[s - 1] == hash && same_text(_codes[s - 1], code)) return 1;
    }
}

void CodeSet::insert(std::string_view code) {
    if (count(code)) return;
    _own.push_back(std::make_unique<std::string>(code));
    add(*_own.back(), code_hash(code));
}

void CodeSet::clear() {
    _from.reset();
    _own.clear();
    _codes.clear();
    _hashes.clear();
    _slots.clear();
}

void CodeSet::reset(FeedStocksPtr list) {
    clear();
    _from = std::move(list);
}

void CodeSet::add_from_list(std::string_view code, uint64_t hash) { add(code, hash); }

void CodeSet::add(std::string_view code, uint64_t hash) {
    _codes.push_back(code);
    _hashes.push_back(hash);
    if (_slots.size() < _codes.size() * 2) {
        _slots.assign(table_size(_codes.size()), 0);
        for (uint32_t i = 0; i + 1 < _codes.size(); ++i) {
            size_t at = _hashes[i] & (_slots.size() - 1);
            while (_slots[at]) at = (at + 1) & (_slots.size() - 1);
            _slots[at] = i + 1;
        }
    }
    size_t at = hash & (_slots.size() - 1);
    while (_slots[at]) at = (at + 1) & (_slots.size() - 1);
    _slots[at] = static_cast<uint32_t>(_codes.size());
}

// ---- LiveStockList -----------------------------------------------------------------

std::vector<LiveStock> LiveStockList::stocks() const {
    if (!_from) return _own;
    std::vector<LiveStock> out;
    out.reserve(_entries.size());
    for (const LiveEntry& e : _entries) out.push_back(make_stock(e));
    return out;
}

LiveStock LiveStockList::operator[](size_t i) const { return _from ? make_stock(_entries.at(i)) : _own.at(i); }

std::string_view LiveStockList::code(size_t i) const { return _from ? _entries[i].f->code : _own[i].code; }
std::string_view LiveStockList::name(size_t i) const { return _from ? _entries[i].f->name : _own[i].name; }

LiveStock& LiveStockList::operator[](size_t i) {
    own();
    return _own.at(i);
}

void LiveStockList::push_back(LiveStock s) {
    own();
    _own.push_back(std::move(s));
}

void LiveStockList::reset(FeedStocksPtr list) {
    _from = std::move(list);
    _entries.clear();
    _own.clear();
}

void LiveStockList::own() {
    if (!_from) return;
    _own = stocks();
    _from.reset();
    _entries.clear();
}

// ---- the list ------------------------------------------------------------------------

LiveStock LiveUpdate::stock(size_t i) const {
    if (!whole_ordered) {
        // Received order, then by bucket and the falling rate: the live order.
        whole = kept;
        std::stable_sort(whole.begin(), whole.end(), [](const LiveEntry& a, const LiveEntry& b) {
            return a.bucket != b.bucket ? a.bucket < b.bucket : a.rate > b.rate;
        });
        whole_ordered = true;
    }
    return make_stock(whole.at(i));
}

void select_live(const FeedStocksPtr& in_ptr, const CodeSet& prev_codes_in, const LiveStockList& prev_list_in,
                 bool alerts_on, LiveUpdate& out) {
    // The previous state may not live in `out`, which is written below.
    if (&prev_codes_in == &out.major_codes || &prev_list_in == &out.major_list) {
        const CodeSet codes = prev_codes_in;
        const LiveStockList list = prev_list_in;
        select_live(in_ptr, codes, list, alerts_on, out);
        return;
    }
    static const FeedStocksPtr no_list = std::make_shared<const FeedStocks>();
    const FeedStocksPtr& held = in_ptr ? in_ptr : no_list;
    const FeedStocks& in = *held;
    const CodeSet& prev_codes = prev_codes_in;
    const LiveStockList& prev_list = prev_list_in;
    if (!in.fault.empty()) throw LiveListError("stocks: " + in.fault);

    // Filters and scores. The name is read first and the numbers only of
    // names that pass the word filter; the price, code and zone are passed
    // on, never compared.
    std::vector<LiveEntry>& kept = out.kept;
    kept.clear();
    kept.reserve(in.stocks.size());
    out.whole.clear();
    out.whole_ordered = false;
    size_t main_entries = 0, top = 0;
    for (const FeedStock& f : in.stocks) {
        if (f.bad == FeedStock::BAD_ALL || (f.bad & FeedStock::BAD_NAME)) throw LiveListError(std::string(f.fault));
        if (forbidden_seen(out, f.name)) continue;
        if (f.bad & (FeedStock::BAD_RATE | FeedStock::BAD_VALUE | FeedStock::BAD_M_CAP))
            throw LiveListError(std::string(f.fault));
        const double rate = f.has_rate ? f.rate.value() : 0.0;
        const double value = f.has_value ? f.value.value() : 0.0;
        const double m_cap = f.has_m_cap ? f.m_cap.value() : 0.0;
        if (!(rate > 0) || value < 500) continue;
        LiveEntry e;
        e.f = &f;
        e.rate = rate;
        e.r_s = static_cast<uint8_t>(rise_score(rate));
        e.v_s = static_cast<uint8_t>(value_score(value, m_cap));
        e.bucket = static_cast<uint8_t>(bucket_of(e.r_s, e.v_s));
        e.zone = zone_kind(zone_of(f));
        e.large = m_cap >= 100000;
        e.hash = code_hash(f.code);
        main_entries += e.zone == ZONE_MAIN;
        top += e.zone != ZONE_OTHER;
        kept.push_back(e);
    }
    out.list = held;

    // The main zone's codes, each once, in a table by hash with a bit filter
    // in front: most entries' codes are not among them. An entry of another
    // zone whose code is one of them counts with the main zone.
    std::vector<const LiveEntry*>& codes = out.work_codes;
    std::vector<uint32_t>& slots = out.work_slots;
    codes.clear();
    slots.assign(table_size(main_entries), 0);
    const size_t mask = slots.size() - 1;
    uint64_t filter[16] = {};
    // The code's place + 1 among `codes`, or 0.
    auto find_code = [&](std::string_view code, uint64_t hash) -> uint32_t {
        if (!((filter[(hash >> 60) & 15] >> ((hash >> 54) & 63)) & 1)) return 0;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const uint32_t s = slots[at];
            if (!s) return 0;
            const LiveEntry& c = *codes[s - 1];
            if (c.hash == hash && same_text(c.f->code, code)) return s;
        }
    };
    for (LiveEntry& e : kept) {
        if (e.zone != ZONE_MAIN) continue;
        e.major = true;
        if (find_code(e.f->code, e.hash)) continue;
        codes.push_back(&e);
        size_t at = e.hash & mask;
        while (slots[at]) at = (at + 1) & mask;
        slots[at] = static_cast<uint32_t>(codes.size());
        filter[(e.hash >> 60) & 15] |= uint64_t(1) << ((e.hash >> 54) & 63);
    }

    // Only the entries the window keeps are ordered; the others are counted,
    // and looked at again only for the first rows.
    std::vector<LiveEntry>& before_last = out.work_before;
    before_last.swap(out.ordered);
    std::vector<LiveEntry>& list = out.ordered;
    list.clear();
    for (LiveEntry& e : kept) {
        if (!codes.empty() && e.zone != ZONE_MAIN && find_code(e.f->code, e.hash)) e.major = true;
        if (e.zone != ZONE_OTHER || e.major) list.push_back(e);
    }
    order(list, out, before_last);

    // The main zone's codes in the order of their first entries.
    std::vector<const LiveEntry*>& current = out.work_current;
    std::vector<uint8_t>& placed = out.work_placed;
    current.clear();
    placed.assign(codes.size(), 0);
    for (const LiveEntry& e : list) {
        if (e.zone != ZONE_MAIN) continue;
        uint8_t& p = placed[find_code(e.f->code, e.hash) - 1];
        if (!p) current.push_back(&e);
        p = 1;
    }
    auto is_current = [&](std::string_view code) { return find_code(code, code_hash(code)) != 0; };

    // The current top stocks, and the entries whose code is in the main zone.
    out.top.reset(held);
    out.major_list.reset(held);
    for (const LiveEntry& e : list) {
        if (e.zone != ZONE_OTHER) out.top.add(e);
        if (e.major) out.major_list.add(e);
    }

    out.alerts.clear();
    if (alerts_on) {
        if (prev_codes.empty() && !current.empty()) {
            LiveAlert a{{}, "first"};
            for (const LiveEntry& e : list)
                if (e.major) a.names.emplace_back(e.f->name);
            out.alerts.push_back(std::move(a));
        } else {
            bool any_new = false, any_left = false;
            for (const LiveEntry* c : current) any_new = any_new || !prev_codes.count(c->f->code);
            for (std::string_view c : prev_codes) any_left = any_left || !is_current(c);
            if (any_new) {
                LiveAlert enter{{}, "enter"};
                for (const LiveEntry& e : list)
                    if (e.zone == ZONE_MAIN && !prev_codes.count(e.f->code)) enter.names.emplace_back(e.f->name);
                out.alerts.push_back(std::move(enter));
            }
            if (any_left) {
                LiveAlert leave{{}, "leave"};
                for (size_t i = 0; i < prev_list.size(); ++i) {
                    const std::string_view code = prev_list.code(i);
                    if (prev_codes.count(code) && !is_current(code)) leave.names.emplace_back(prev_list.name(i));
                }
                out.alerts.push_back(std::move(leave));
            }
        }
    }
    out.major_codes.reset(held);
    for (const LiveEntry* c : current) out.major_codes.add_from_list(c->f->code, c->hash);

    // The first rows of the whole list: the least entries by the live order
    // (bucket, falling rate, place received), kept in order as they are found.
    constexpr size_t kRows = 15;
    const LiveEntry* first[kRows];
    size_t shown = 0;
    auto ahead = [](const LiveEntry* a, const LiveEntry* b) {
        return a->bucket != b->bucket ? a->bucket < b->bucket : a->rate > b->rate;
    };
    for (const LiveEntry& e : kept) {
        // (entries come in the order received, so an equal one stays behind)
        if (shown == kRows && !ahead(&e, first[kRows - 1])) continue;
        size_t j = shown < kRows ? shown++ : kRows - 1;
        for (; j > 0 && ahead(&e, first[j - 1]); --j) first[j] = first[j - 1];
        first[j] = &e;
    }
    out.rows_json.clear();
    out.rows_json.reserve(shown * 256 + 2);
    out.rows_json += '[';
    for (size_t i = 0; i < shown; ++i) {
        const LiveEntry& e = *first[i];
        const FeedStock& f = *e.f;
        if (i) out.rows_json.append(", ", 2);
        append_realtime_row(out.rows_json, f.code, f.name,
                            (f.has_price && !(f.bad & FeedStock::BAD_PRICE)) ? f.price : FeedNumber::of_integer(0),
                            f.rate, f.has_m_cap ? f.m_cap : FeedNumber::of_integer(0), f.value, e.r_s, e.v_s,
                            e.r_s + e.v_s, zone_of(f));
    }
    out.rows_json += ']';
    out.status.clear();
    out.status += "조회 완료 (";
    append_count(out.status, kept.size());
    out.status += "개 중 상위 ";
    append_count(out.status, shown);
    out.status += "개 | 주력/매매 ";
    append_count(out.status, top);
    out.status += "개)";
}

LiveUpdate select_live(const FeedStocksPtr& in, const CodeSet& prev_major_codes,
                       const LiveStockList& prev_major_list, bool alerts_on) {
    LiveUpdate u;
    select_live(in, prev_major_codes, prev_major_list, alerts_on, u);
    return u;
}

}  // namespace pelamir
