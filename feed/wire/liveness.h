// Shared between an object and the threads that write into it: they run their
// writes through it, and once the object has ended it, no write runs again.
#pragma once

#include <mutex>
#include <utility>

namespace pelamir {

class Liveness {
public:
    // Runs `fn` while the object is alive, holding the guard so that it cannot
    // end meanwhile; false (and `fn` not run) once it has ended.
    template <class F>
    bool run(F&& fn) {
        std::lock_guard<std::mutex> l(_m);
        if (!_alive) return false;
        std::forward<F>(fn)();
        return true;
    }
    // Waits for a running write, then ends it for good.
    void end() {
        std::lock_guard<std::mutex> l(_m);
        _alive = false;
    }
    bool alive() const {
        std::lock_guard<std::mutex> l(_m);
        return _alive;
    }

private:
    mutable std::mutex _m;
    bool _alive = true;
};

}  // namespace pelamir
