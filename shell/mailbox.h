// A value handed from a worker thread to the GUI thread: the worker replaces
// (or merges into) it and queues the reader; the reader takes a copy. The
// last write wins.
#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace pelamir {

template <class T>
class Mailbox {
public:
    void put(T v) {
        std::lock_guard<std::mutex> l(_m);
        _v = std::move(v);
    }
    // A copy of the newest value, or nothing while none was written.
    std::optional<T> get() const {
        std::lock_guard<std::mutex> l(_m);
        return _v;
    }
    T get_or(T fallback) const {
        std::lock_guard<std::mutex> l(_m);
        return _v ? *_v : std::move(fallback);
    }
    bool has() const {
        std::lock_guard<std::mutex> l(_m);
        return _v.has_value();
    }
    // Changes the value in place under the lock (merges, appends).
    template <class F>
    void update(F&& fn) {
        std::lock_guard<std::mutex> l(_m);
        if (!_v) _v.emplace();
        fn(*_v);
    }

private:
    mutable std::mutex _m;
    std::optional<T> _v;
};

}  // namespace pelamir
