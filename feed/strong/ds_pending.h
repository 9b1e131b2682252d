// Strong-stock sessions that the feed thread has handed over and the GUI
// thread has not analysed yet: each session's newest list, in the order in
// which the sessions last arrived. A session that arrives again replaces its
// waiting list and moves to the end, which leaves the store as analysing
// both messages in arrival order would. The handler takes everything and
// leaves it empty, so no session is lost to a later one.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "feed/live/feed_stock.h"

namespace pelamir {

// The known session names, in the order the strong-stock tab lists them.
inline bool is_known_ds_session(const std::string& name) {
    return name == "NXT 탑픽" || name == "오전장 탑픽" || name == "오후장 탑픽";
}

struct DsSessionStocks {
    std::string session;
    FeedStocksPtr stocks;  // never null
    std::string fault;     // the message could not be taken: the analysis fails on it
};

class DsPending {
public:
    // Sessions under other names than the three known ones (and messages that
    // could not be taken) that may wait at once; the known ones always get in.
    static constexpr size_t kMaxOtherSessions = 64;

    // False (and nothing stored) when too many other sessions wait.
    bool put(DsSessionStocks s) {
        const bool plain = s.fault.empty();
        if (plain) {
            auto same = std::find_if(_list.begin(), _list.end(), [&](const DsSessionStocks& w) {
                return w.fault.empty() && w.session == s.session;
            });
            if (same != _list.end()) {
                _list.erase(same);
                _list.push_back(std::move(s));
                return true;
            }
            if (is_known_ds_session(s.session)) {
                _list.push_back(std::move(s));
                return true;
            }
        }
        size_t others = 0;
        for (const DsSessionStocks& w : _list) others += !(w.fault.empty() && is_known_ds_session(w.session));
        if (others >= kMaxOtherSessions) return false;
        _list.push_back(std::move(s));
        return true;
    }
    // Everything waiting, oldest first; nothing waits afterwards.
    std::vector<DsSessionStocks> take() { return std::exchange(_list, {}); }
    size_t size() const { return _list.size(); }
    bool empty() const { return _list.empty(); }
    const std::vector<DsSessionStocks>& sessions() const { return _list; }

private:
    std::vector<DsSessionStocks> _list;
};

}  // namespace pelamir
