/*
 * Picks one day's non-empty sessions out of a reply, telling "nothing there" (no value) from
 * "wrong shape" (an exception).
 */
#include "sync/ds_replay.h"

namespace pelamir {

std::optional<std::vector<std::pair<std::string, Json>>> ds_replay_sessions(const Json& reply,
                                                                            const std::string& today) {
    if (!reply.is_object()) throw DsReplayError("reply is not an object");
    const auto data = reply.find("data");
    // Tested before the type, so an empty or null "data" means nothing to replay, while a filled
    // value of another type throws.
    if (data == reply.end() || !json_truthy(*data)) return std::nullopt;
    if (!data->is_object()) throw DsReplayError("\"data\" is not an object");
    const auto day = data->find(today);
    if (day == data->end() || !json_truthy(*day)) return std::nullopt;
    if (!day->is_object()) throw DsReplayError("\"" + today + "\" is not an object");
    std::vector<std::pair<std::string, Json>> out;
    for (const auto& [name, stocks] : day->items())
        if (json_truthy(stocks)) out.emplace_back(name, stocks);
    return out;
}

}  // namespace pelamir
