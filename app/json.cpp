#include "app/json.h"

#include "app/ceilings.h"
#include "app/numtext.h"

#include <simdjson.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace pelamir {

bool json_nesting_within(const char* data, size_t size, int limit) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                if (++depth > limit) return false;
                break;
            case ']':
            case '}':
                // An unmatched close is a syntax error the parser stops at
                // before anything after it is nested.
                if (--depth < 0) return true;
                break;
            default: break;
        }
    }
    return true;
}

namespace {

// Builds the document as the library's own parser does (a name given twice
// keeps its first place and its last value), but finds the names of a large
// object through an index: the ordered map alone looks each new name up
// along all the names before it, so an object of n members would cost n²/2
// comparisons (30,000 members took 1.4 s, a few hundred thousand minutes).
class OrderedBuilder {
public:
    // Every array and object keeps at most `max_items` entries; the others
    // are read past and counted.
    explicit OrderedBuilder(Json& root, size_t max_items = static_cast<size_t>(-1))
        : _root(root), _max(max_items) {}

    size_t dropped() const { return _dropped; }

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
    bool string(std::string& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name) {
        if (_skip) return true;
        Level& o = _levels.back();
        Members& m = members(*o.value);
        if (!o.index && m.size() >= kIndexFrom) {
            o.index = std::make_unique<std::unordered_map<std::string, size_t>>();
            o.index->reserve(m.size() * 2);
            for (size_t i = 0; i < m.size(); ++i) o.index->emplace(m[i].first, i);
        }
        if (o.index) {
            auto [it, added] = o.index->emplace(name, m.size());
            if (!added) {
                _slot = &m[it->second].second;
                return true;
            }
        } else {
            for (auto& member : m) {
                if (member.first == name) {
                    _slot = &member.second;
                    return true;
                }
            }
        }
        if (m.size() >= _max) {  // a new name beyond the ceiling: its value is read past
            if (o.index) o.index->erase(name);
            ++_dropped;
            _slot = nullptr;
            return true;
        }
        m.emplace_back(std::move(name), nullptr);
        _slot = &m.back().second;
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        throw ex;
    }

private:
    using Members = std::vector<std::pair<const std::string, Json>>;
    static constexpr size_t kIndexFrom = 16;
    struct Level {
        Json* value;
        std::unique_ptr<std::unordered_map<std::string, size_t>> index;  // for a large object
    };

    static Members& members(Json& object) { return static_cast<Members&>(object.get_ref<Json::object_t&>()); }

    // Where the next value goes: the root, the end of the open array, or the
    // member named last. Containers are filled while their parent is left
    // alone, so the pointers on the stack stay valid.
    // Null for a value beyond the ceiling of its array, or of a name that was
    // not kept.
    Json* place(Json&& v) {
        if (_levels.empty()) {
            _root = std::move(v);
            return &_root;
        }
        Json& top = *_levels.back().value;
        if (top.is_array()) {
            auto& a = top.get_ref<Json::array_t&>();
            if (a.size() >= _max) {
                ++_dropped;
                return nullptr;
            }
            a.push_back(std::move(v));
            return &a.back();
        }
        if (!_slot) return nullptr;
        *_slot = std::move(v);
        return _slot;
    }
    bool put(Json&& v) {
        if (!_skip) place(std::move(v));
        return true;
    }
    // A container that is not kept is read past with everything in it.
    bool open(Json&& container) {
        if (_skip) {
            ++_skip;
            return true;
        }
        Json* at = place(std::move(container));
        if (!at) _skip = 1;
        else _levels.push_back({at, nullptr});
        return true;
    }
    bool close() {
        if (_skip) --_skip;
        else _levels.pop_back();
        return true;
    }

    Json& _root;
    const size_t _max;
    std::vector<Level> _levels;
    Json* _slot = nullptr;
    size_t _skip = 0;     // depth inside a container that is read past
    size_t _dropped = 0;  // entries not kept, at their own level
};

// The same document from simdjson's reading of the text, several times
// faster than the library's own lexer on the replies that matter (a day's
// timeline, the pick records). Names and ceilings follow OrderedBuilder's
// rules exactly: a name given twice keeps its first place and its last value,
// an array or object keeps its first `max_items` entries and counts the others
// at their own level, and non-negative integers are unsigned numbers as the
// library makes them.
class SimdReader {
public:
    explicit SimdReader(size_t max_items) : _max(max_items) {}
    size_t dropped() const { return _dropped; }

    void value(simdjson::dom::element e, Json& out) {
        using simdjson::dom::element_type;
        switch (e.type()) {
            case element_type::ARRAY: array(e.get_array().value_unsafe(), out); break;
            case element_type::OBJECT: object(e.get_object().value_unsafe(), out); break;
            case element_type::INT64: {
                const int64_t v = e.get_int64().value_unsafe();
                if (v >= 0) out = static_cast<Json::number_unsigned_t>(v);
                else out = static_cast<Json::number_integer_t>(v);
                break;
            }
            case element_type::UINT64: out = static_cast<Json::number_unsigned_t>(e.get_uint64().value_unsafe()); break;
            case element_type::DOUBLE: out = static_cast<Json::number_float_t>(e.get_double().value_unsafe()); break;
            case element_type::STRING: out = std::string(e.get_string().value_unsafe()); break;
            case element_type::BOOL: out = e.get_bool().value_unsafe(); break;
            case element_type::NULL_VALUE: out = nullptr; break;
        }
    }

private:
    using Members = std::vector<std::pair<const std::string, Json>>;
    static constexpr size_t kIndexFrom = 16;

    void array(simdjson::dom::array a, Json& out) {
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(std::min(a.size(), _max));
        for (simdjson::dom::element x : a) {
            if (items.size() >= _max) {
                ++_dropped;
                continue;
            }
            items.emplace_back();
            value(x, items.back());
        }
    }

    void object(simdjson::dom::object o, Json& out) {
        out = Json::object();
        Members& m = static_cast<Members&>(out.get_ref<Json::object_t&>());
        m.reserve(std::min(o.size(), _max));
        std::unique_ptr<std::unordered_map<std::string, size_t>> index;
        for (simdjson::dom::key_value_pair kv : o) {
            Json* slot = nullptr;
            if (!index && m.size() >= kIndexFrom) {
                index = std::make_unique<std::unordered_map<std::string, size_t>>();
                index->reserve(m.size() * 2);
                for (size_t i = 0; i < m.size(); ++i) index->emplace(m[i].first, i);
            }
            if (index) {
                auto it = index->find(std::string(kv.key));
                if (it != index->end()) slot = &m[it->second].second;
            } else {
                for (auto& member : m)
                    if (member.first == kv.key) {
                        slot = &member.second;
                        break;
                    }
            }
            if (!slot) {
                if (m.size() >= _max) {
                    ++_dropped;
                    continue;
                }
                m.emplace_back(std::string(kv.key), nullptr);
                if (index) index->emplace(m.back().first, m.size() - 1);
                slot = &m.back().second;
            }
            value(kv.value, *slot);
        }
    }

    const size_t _max;
    size_t _dropped = 0;
};

// Documents up to this size are read through simdjson first. Its reading
// holds the whole text's structure at once; a larger (and no real) reply goes
// straight to the event reader, which reads past what a ceiling drops
// without keeping it.
constexpr size_t kSimdReadMax = 4u << 20;

// "-0" as a whole number: simdjson reads it as the integer 0, the library as a
// negative one. Such a text (or "-0" followed by something else than a digit,
// a point or an exponent inside a string) is left to the event reader.
bool holds_negative_zero(const char* data, size_t size) {
    const char* end = data + size;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '-', static_cast<size_t>(end - p))));
         ++p) {
        if (end - p < 2 || p[1] != '0') continue;
        const char c = end - p > 2 ? p[2] : ' ';
        if (c != '.' && c != 'e' && c != 'E' && !(c >= '0' && c <= '9')) return true;
    }
    return false;
}

}  // namespace

namespace json_readers {

bool read_fast(const char* data, size_t size, size_t max_items, size_t* dropped, Json* out) {
    if (size == 0 || size > kSimdReadMax || holds_negative_zero(data, size)) return false;
    simdjson::dom::parser parser;
    if (parser.allocate(size, 2 * static_cast<size_t>(kJsonMaxDepth)) != simdjson::SUCCESS) return false;
    const simdjson::padded_string padded(data, size);
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) return false;
    SimdReader reader(max_items);
    Json doc;
    reader.value(root, doc);
    *dropped = reader.dropped();
    *out = std::move(doc);
    return true;
}

void read_events(const char* data, size_t size, size_t max_items, size_t* dropped, Json* out) {
    Json doc;
    OrderedBuilder builder(doc, max_items);
    Json::sax_parse(data, data + size, &builder);
    *dropped = builder.dropped();
    *out = std::move(doc);
}

}  // namespace json_readers

namespace {

// The one reader behind json_parse and json_parse_within.
bool parse_document(const char* data, size_t size, size_t max_items, size_t* dropped, Json* out, QString* error) {
    // nlohmann skips a byte-order mark silently; a document that starts with
    // one is not valid JSON text for us.
    if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
        static_cast<unsigned char>(data[2]) == 0xBF) {
        if (error) *error = QStringLiteral("byte-order mark");
        return false;
    }
    if (!json_nesting_within(data, size)) {
        if (error) *error = QStringLiteral("nested deeper than %1 levels").arg(kJsonMaxDepth);
        return false;
    }
    try {
        if (!json_readers::read_fast(data, size, max_items, dropped, out))
            json_readers::read_events(data, size, max_items, dropped, out);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace

bool json_parse(const std::string& bytes, Json* out, QString* error) {
    size_t dropped = 0;
    return parse_document(bytes.data(), bytes.size(), static_cast<size_t>(-1), &dropped, out, error);
}

bool json_parse(const QByteArray& bytes, Json* out, QString* error) {
    size_t dropped = 0;
    return parse_document(bytes.constData(), static_cast<size_t>(bytes.size()), static_cast<size_t>(-1), &dropped, out,
                          error);
}

bool json_parse_within(const QByteArray& bytes, size_t max_items, ListCuts& cuts, Json* out, QString* error) {
    size_t dropped = 0;
    if (!parse_document(bytes.constData(), static_cast<size_t>(bytes.size()), max_items, &dropped, out, error))
        return false;
    if (dropped) cuts.dropped(dropped, max_items, "목록");
    return true;
}

namespace {

// Decodes one UTF-8 sequence (input is known valid: it came from a parsed
// document or our own strings). Returns the code point and advances i.
char32_t next_cp(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    char32_t cp = len == 4 ? (c & 0x07) : len == 3 ? (c & 0x0F) : len == 2 ? (c & 0x1F) : 0xFFFD;
    size_t j = 1;
    for (; j < static_cast<size_t>(len) && i + j < s.size(); ++j) {
        unsigned char cc = static_cast<unsigned char>(s[i + j]);
        if ((cc & 0xC0) != 0x80) break;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (j != static_cast<size_t>(len) || len == 1) {
        i += 1;
        return 0xFFFD;
    }
    i += static_cast<size_t>(len);
    return cp;
}

void put_u(std::string& out, unsigned v) {
    char b[16];
    std::snprintf(b, sizeof b, "\\u%04x", v);
    out += b;
}

void quote_into(std::string& out, const std::string& s, bool ascii, bool script_safe) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20) put_u(out, c);
                    else out += static_cast<char>(c);
            }
            continue;
        }
        size_t start = i;
        char32_t cp = next_cp(s, i);
        if (ascii) {
            if (cp >= 0x10000) {
                char32_t v = cp - 0x10000;
                put_u(out, 0xD800 + static_cast<unsigned>(v >> 10));
                put_u(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
            } else {
                put_u(out, static_cast<unsigned>(cp));
            }
        } else if (script_safe && (cp == 0x2028 || cp == 0x2029)) {
            put_u(out, static_cast<unsigned>(cp));
        } else {
            out.append(s, start, i - start);
        }
    }
    out += '"';
}

void dump_into(std::string& out, const Json& v, const JsonWriteOptions& o, int level) {
    if (level >= kJsonWriteMaxDepth && (v.is_array() || v.is_object()) && !v.empty())
        throw std::length_error("JSON value nested deeper than " + std::to_string(kJsonWriteMaxDepth) + " levels");
    const char* item_sep = o.item_sep ? o.item_sep : (o.indent >= 0 ? "," : ", ");
    auto newline = [&](int lv) {
        out += '\n';
        out += std::string(static_cast<size_t>(o.indent * lv), ' ');
    };
    switch (v.type()) {
        case Json::value_t::null: out += "null"; break;
        case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
        case Json::value_t::number_integer: out += std::to_string(v.get<int64_t>()); break;
        case Json::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); break;
        case Json::value_t::number_float: {
            double d = v.get<double>();
            if (std::isnan(d)) out += "NaN";
            else if (std::isinf(d)) out += d > 0 ? "Infinity" : "-Infinity";
            else out += number_text(d);
            break;
        }
        case Json::value_t::string: quote_into(out, v.get_ref<const std::string&>(), o.ascii, o.script_safe); break;
        case Json::value_t::array: {
            if (v.empty()) {
                out += "[]";
                break;
            }
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += item_sep;
                first = false;
                if (o.indent >= 0) newline(level + 1);
                dump_into(out, e, o, level + 1);
            }
            if (o.indent >= 0) newline(level);
            out += ']';
            break;
        }
        case Json::value_t::object: {
            if (v.empty()) {
                out += "{}";
                break;
            }
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += item_sep;
                first = false;
                if (o.indent >= 0) newline(level + 1);
                quote_into(out, it.key(), o.ascii, o.script_safe);
                out += o.key_sep;
                dump_into(out, it.value(), o, level + 1);
            }
            if (o.indent >= 0) newline(level);
            out += '}';
            break;
        }
        default: out += "null"; break;  // binary / discarded never occur in our documents
    }
}

}  // namespace

std::string json_dump(const Json& value, const JsonWriteOptions& opt) {
    std::string out;
    dump_into(out, value, opt, 0);
    return out;
}

std::string json_quote(const std::string& text, bool ascii, bool script_safe) {
    std::string out;
    quote_into(out, text, ascii, script_safe);
    return out;
}

std::string json_text_form(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string: return value.get<std::string>();
        case Json::value_t::boolean: return value.get<bool>() ? "True" : "False";
        case Json::value_t::null: return "None";
        case Json::value_t::number_integer: return std::to_string(value.get<int64_t>());
        case Json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
        case Json::value_t::number_float: return number_text(value.get<double>());
        default: return json_dump_kept(value);
    }
}

std::string json_member_text(const Json& object, const char* key, const char* fallback) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    return json_text_form(*it);
}

bool json_truthy(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return false;
        case Json::value_t::boolean: return value.get<bool>();
        case Json::value_t::number_integer: return value.get<int64_t>() != 0;
        case Json::value_t::number_unsigned: return value.get<uint64_t>() != 0;
        case Json::value_t::number_float: return value.get<double>() != 0.0;
        case Json::value_t::string: return !value.get_ref<const std::string&>().empty();
        case Json::value_t::array:
        case Json::value_t::object: return !value.empty();
        default: return false;
    }
}

}  // namespace pelamir
