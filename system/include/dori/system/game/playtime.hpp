#pragma once
// What happens when a listed game ends: its play time is recorded, the
// service hears of it and the game leaves the running-games list.

#include <memory>
#include <string>

#include "dori/system/game/game.hpp"
#include "dori/system/service.hpp"

namespace dori_core {
struct Env;
}

namespace dori_system::game {

// Sessions shorter than this are not recorded.
inline constexpr std::int64_t kShortestSessionMillis = 10'000;

// The body of the thread "dori-running": waits for the game to end, adds a
// session of at least 10 s under `profile_id` to config/playtime.json, sends
// the game-ended notice (when `service` is set), unlists the game and
// notifies the listeners. A session that cannot be saved is logged and kept
// in memory; the next save of the same data folder adds it.
void record_playtime(const std::string& profile_id, const std::shared_ptr<RunningGame>& game,
                     const dori_core::Env& env, const std::shared_ptr<Service>& service);

}  // namespace dori_system::game
