// The data server's request form: GET base + path (+ query) with the key in
// "x-api-key", one JSON object per reply. Every failure comes back as a
// failed reply with a short kind name; nothing is retried or reported here.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <utility>

#include "app/ceilings.h"
#include "app/json.h"

namespace pelamir {

struct ApiReply {
    bool ok = false;
    Json object;        // the reply's top-level object when ok
    std::string kind;   // failure kind when not ok
    std::string error;  // its short reason (never the address's query or user info)
    int status = 0;
};

using ApiQuery = std::optional<std::pair<QString, QString>>;

class DataServerApi {
public:
    // With UBUNTU_API_URL and UBUNTU_API_KEY as configured.
    static ApiReply get(const QString& path, const ApiQuery& query, int timeout_s, size_t max_items = 0,
                        ListCuts* cuts = nullptr);
    // With `cuts`, every list of the reply keeps its first `max_items`
    // entries and the rest is read past without being kept, counted there.
    static ApiReply get_from(const QString& base, const QString& key, const QString& path, const ApiQuery& query,
                             int timeout_ms, size_t max_items = 0, ListCuts* cuts = nullptr);
    // base + path, then "?" name "=" the percent-encoded value.
    static QString build_url(const QString& base, const QString& path, const ApiQuery& query);
};

}  // namespace pelamir
