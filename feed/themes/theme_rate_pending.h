// Theme-rate updates that wait for the theme tab: the newest update of each
// code, in the order the codes first came. The feed thread adds to it; the
// theme tab's handler takes everything and leaves it empty.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/json.h"

namespace pelamir {

class ThemeRatePending {
public:
    // Far more codes than the market lists; a peer that sends more distinct
    // codes before the tab drains them loses the surplus.
    static constexpr size_t kMaxCodes = 20000;

    // Stores `update` under `key`, replacing an older one of that key. False
    // (and nothing stored) for a new key once kMaxCodes keys wait.
    bool put(const std::string& key, Json update) {
        auto it = _at.find(key);
        if (it != _at.end()) {
            _updates[it->second] = std::move(update);
            return true;
        }
        if (_updates.size() >= kMaxCodes) return false;
        _at.emplace(key, _updates.size());
        _updates.push_back(std::move(update));
        return true;
    }
    // Every waiting update, in order, and the map empty again.
    std::vector<Json> take() {
        _at.clear();
        return std::exchange(_updates, {});
    }
    size_t size() const { return _updates.size(); }
    bool empty() const { return _updates.empty(); }
    const std::vector<Json>& updates() const { return _updates; }

private:
    std::vector<Json> _updates;
    std::unordered_map<std::string, size_t> _at;
};

}  // namespace pelamir
