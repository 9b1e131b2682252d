// The three start-up gates, tried in order after the version check.
#pragma once

#include <QString>
#include <optional>

#include "app/version.h"

namespace pelamir {

struct Gate {
    enum Kind { None, ConnectionFailure, Emergency, UpdateRequired };
    Kind kind = None;
    std::optional<QString> msg, title, subtitle;
    bool show_contact = true;
};

Gate choose_gate(const VersionResult& v);

}  // namespace pelamir
