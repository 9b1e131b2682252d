#include "app/json.h"

#include "app/numtext.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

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

bool json_parse(const std::string& bytes, Json* out, QString* error) {
    // nlohmann skips a byte-order mark silently; a document that starts with
    // one is not valid JSON text for us.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
        if (error) *error = QStringLiteral("byte-order mark");
        return false;
    }
    if (!json_nesting_within(bytes.data(), bytes.size())) {
        if (error) *error = QStringLiteral("nested deeper than %1 levels").arg(kJsonMaxDepth);
        return false;
    }
    try {
        *out = Json::parse(bytes);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool json_parse(const QByteArray& bytes, Json* out, QString* error) {
    return json_parse(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), out, error);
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
