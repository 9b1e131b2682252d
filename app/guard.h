// Runs a handler so that an error escaping it is logged with its kind, message
// and place, and the program goes on. Used by queued handlers, timer targets
// and bridge slots; the application's notify() does the same for events.
#pragma once

#include "app/debuglog.h"

#include <utility>

namespace pelamir {

template <class F>
bool guarded(const char* place, F&& fn) {
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        report_current_exception(place);
        return false;
    }
}

}  // namespace pelamir

