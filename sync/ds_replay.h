// The data server's strong-stock record ("/ds_data"): which of today's
// sessions the start-up replays, in the reply's order.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/json.h"

namespace pelamir {

// A reply whose "data", or whose entry for the day, is not an object.
class DsReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sessions of `today` ("YYYY-MM-DD") with their stock lists, sessions
// with an empty list left out. None when there is nothing to replay and
// nothing to redraw: no "data", an empty one, or no entry for the day. An
// empty list means that every session of the day was empty (the view is
// still redrawn). Throws DsReplayError.
std::optional<std::vector<std::pair<std::string, Json>>> ds_replay_sessions(const Json& reply,
                                                                            const std::string& today);

}  // namespace pelamir
