// JSON values that keep member order and whether a number was written as an
// integer or a decimal, plus a writer that reproduces the program's text forms.
#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace pelamir {

using Json = nlohmann::ordered_json;

struct JsonWriteOptions {
    bool ascii = true;            // escape every non-ASCII character as \uXXXX
    bool script_safe = false;     // also escape U+2028/U+2029 (text put into page script)
    int indent = -1;              // < 0: one line
    const char* item_sep = nullptr;  // default ", " (or "," when indenting)
    const char* key_sep = ": ";
};

// The deepest nesting of arrays and objects any document may have; no real
// document comes near it. Deeper text is no JSON for every reader here, so no
// recursive walk of a value (copying, writing, converting) can run the stack
// out.
constexpr int kJsonMaxDepth = 256;
// The writer's own bound: a read value wrapped in the program's payloads
// stays far below it.
constexpr int kJsonWriteMaxDepth = 2 * kJsonMaxDepth;

// False when arrays and objects outside strings nest deeper than `limit`.
// Linear, without recursion; meant to run before a parser that would build
// the nesting.
bool json_nesting_within(const char* data, size_t size, int limit = kJsonMaxDepth);

class ListCuts;

// Parse a whole UTF-8 document. A byte-order mark, invalid UTF-8, nesting
// deeper than kJsonMaxDepth or any syntax error fails; `error` (optional)
// receives a short reason.
bool json_parse(const QByteArray& bytes, Json* out, QString* error = nullptr);
bool json_parse(const std::string& bytes, Json* out, QString* error = nullptr);

// The same for a reply whose lists have a ceiling: every array and object
// keeps its first `max_items` elements or members, and the rest is read past
// without being kept (a longer list costs no memory) and counted into `cuts`.
bool json_parse_within(const QByteArray& bytes, size_t max_items, ListCuts& cuts, Json* out,
                       QString* error = nullptr);

// The two readers behind the parse functions, called after the byte-order
// mark and nesting checks. read_fast (simdjson) may decline a text: false,
// nothing read; read_events (the library's event reader) then decides and
// throws for text that is no JSON. Both give the same document and the same
// count of entries past `max_items`; the JSON fuzz target holds them to it.
namespace json_readers {
bool read_fast(const char* data, size_t size, size_t max_items, size_t* dropped, Json* out);
void read_events(const char* data, size_t size, size_t max_items, size_t* dropped, Json* out);
}  // namespace json_readers

// Throws std::length_error for a value nested deeper than kJsonWriteMaxDepth
// (nothing the program reads or builds).
std::string json_dump(const Json& value, const JsonWriteOptions& opt = {});
inline std::string json_dump_kept(const Json& value) {
    JsonWriteOptions o;
    o.ascii = false;
    return json_dump(value, o);
}
// The form of a value put into page script: non-ASCII kept as it is, U+2028
// and U+2029 escaped.
inline JsonWriteOptions page_json_options() {
    JsonWriteOptions o;
    o.ascii = false;
    o.script_safe = true;
    return o;
}
inline std::string json_dump_page(const Json& value) { return json_dump(value, page_json_options()); }
// A JSON string literal of `text` (quoted), default ASCII form.
std::string json_quote(const std::string& text, bool ascii = true, bool script_safe = false);

// Text form of a value as the program shows it (a string is its own text,
// booleans "True"/"False", numbers in the number text form, others as JSON).
std::string json_text_form(const Json& value);

// An object's member as store text (json_text_form); `fallback` when the
// member is missing or null.
std::string json_member_text(const Json& object, const char* key, const char* fallback = "");

// Truthiness: null, false, 0, 0.0, "", [] and {} are false.
bool json_truthy(const Json& value);

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

}  // namespace pelamir
