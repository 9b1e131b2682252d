// The program's two JSON readers on any bytes: whenever the fast reader takes
// a text, the event reader takes it too and builds the very same document
// (member order, number kinds, bits of every decimal) with the same count of
// entries past the ceiling. The first byte picks the ceiling.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "app/json.h"

using namespace pelamir;

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz_json_reader: %s\n", what);
    std::abort();
}

bool same(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Json::value_t::array: {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (!same(a[i], b[i])) return false;
            return true;
        }
        case Json::value_t::object: {
            if (a.size() != b.size()) return false;
            auto x = a.begin();
            auto y = b.begin();
            for (; x != a.end(); ++x, ++y)
                if (x.key() != y.key() || !same(x.value(), y.value())) return false;
            return true;
        }
        case Json::value_t::number_float: {
            const double p = a.get<double>();
            const double q = b.get<double>();
            return std::memcmp(&p, &q, sizeof p) == 0;
        }
        default:
            return a == b;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const size_t ceilings[] = {static_cast<size_t>(-1), 0, 1, 2, 3, 16, 17};
    const size_t max_items = ceilings[data[0] % (sizeof ceilings / sizeof ceilings[0])];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    if (!json_nesting_within(text, length)) return 0;

    Json fast;
    size_t fast_dropped = 0;
    if (!json_readers::read_fast(text, length, max_items, &fast_dropped, &fast)) return 0;
    Json reference;
    size_t reference_dropped = 0;
    try {
        json_readers::read_events(text, length, max_items, &reference_dropped, &reference);
    } catch (const std::exception&) {
        broken("the fast reader took a text the event reader refuses");
    }
    if (!same(fast, reference)) broken("the two readers built different documents");
    if (fast_dropped != reference_dropped) broken("the two readers counted different entries past the ceiling");
    return 0;
}
