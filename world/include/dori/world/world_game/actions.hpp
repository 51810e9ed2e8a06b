#pragma once
// What the player's actions do besides the record's own operations: its
// reach, the traders' offers, a chest's loot and the gate a cell belongs to.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game {

// How far the player reaches: the point of a cell it mines, places on or
// uses lies within kReach tiles of its chest, kChestHeight above its feet.
inline constexpr double kReach = 4.6;
inline constexpr double kChestHeight = 1.2;

// Six offers of the Map Trader; the later maps wait for the bosses before.
std::vector<TradeOffer> map_trader_offers(bool warden_defeated, bool golem_defeated);
// Six offers of a village merchant.
std::vector<TradeOffer> trader_offers();
// The items of the chest at (x, y) of the current area, in order.
std::vector<std::pair<std::uint32_t, std::int32_t>> chest_loot(const WorldGame& world, std::int32_t x, std::int32_t y);
// The dungeon whose overworld gate is within one cell of (x, y); -1 none.
std::int32_t gate_at(const WorldGame& world, std::int32_t x, std::int32_t y);

}  // namespace dori_world::world_game
