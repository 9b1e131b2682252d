/*
 * Cuts lists to a ceiling with one log line for all the cuts of a source, and turns away files
 * with too many entries. The cutting methods report to dropped(), which remembers the first cut
 * and sums the counts; the destructor writes the line, so it appears when the object goes out of
 * scope. The file checks log at once.
 */
#include "app/ceilings.h"

#include "app/debuglog.h"

namespace pelamir {

ListCuts::~ListCuts() {
    // A refusal is logged only if a drop was recorded too.
    if (!_dropped) return;
    std::string line = "목록 한도 초과 (" + _source + "): " + _first_what + " ";
    if (_refused) {
        line += std::to_string(_first_ceiling) + "개를 넘어 응답을 쓰지 않음";
    } else {
        line += std::to_string(_first_ceiling) + "개까지 두고 항목 " + std::to_string(_dropped) + "개 버림";
        if (_lists > 1) line += " (목록 " + std::to_string(_lists) + "개)";
    }
    debug_log(line, "WARN");
}

void ListCuts::dropped(size_t n, size_t ceiling, const std::string& what) {
    if (!n) return;
    if (!_lists++) {
        _first_what = what;
        _first_ceiling = ceiling;
    }
    _dropped += n;
}

bool ListCuts::array(Json& list, size_t ceiling, const std::string& what) {
    if (!list.is_array() || list.size() <= ceiling) return false;
    // Counted before the erase: 40,005 entries under a ceiling of 40,000 record 5.
    dropped(list.size() - ceiling, ceiling, what);
    auto& items = list.get_ref<Json::array_t&>();
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(ceiling), items.end());
    return true;
}

bool ListCuts::members(Json& object, size_t ceiling, const std::string& what) {
    if (!object.is_object() || object.size() <= ceiling) return false;
    dropped(object.size() - ceiling, ceiling, what);
    // The ordered map is a vector of members underneath: cut its tail.
    auto& members = static_cast<std::vector<std::pair<const std::string, Json>>&>(object.get_ref<Json::object_t&>());
    while (members.size() > ceiling) members.pop_back();
    return true;
}

std::string refuse_over_ceiling(const std::string& file, size_t ceiling) {
    const std::string why = file + ": 한도(" + std::to_string(ceiling) + "개)를 넘어 읽지 않고 그대로 둠";
    debug_log("파일 한도 초과 — " + why, "WARN");
    return why;
}

bool within_file_ceiling(const Json& doc, size_t ceiling, const QString& file) {
    // Values other than objects and arrays pass.
    if ((!doc.is_object() && !doc.is_array()) || doc.size() <= ceiling) return true;
    refuse_over_ceiling(file.toStdString(), ceiling);
    return false;
}

}  // namespace pelamir
