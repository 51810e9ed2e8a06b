/*
 * Holds the limits on what a guest may do: how often it acts, how far it moves in a given time,
 * what it can reach and how hard it hits. Apart from spend, which updates the allowance it is
 * given, these checks change none of their arguments.
 */
#include "dori/world/coop/guest_rules.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "dori/world/items/table.hpp"
#include "dori/world/shared/shared.hpp"
#include "dori/world/world_game/actions.hpp"
#include "dori/world/world_game/save.hpp"

namespace dori_world::coop {

bool spend(world_game::Allowance& allowance, std::int64_t now, Pace pace) {
  if (allowance.left < 0) {
    allowance.left = pace.burst;
  } else if (now > allowance.counted_at) {
    // Refills by the time passed, up to the burst. At a rate of 10 with 0.5 left, 0.1 s later
    // there is 1.5: one is spent and 0.5 stays. A negative left marks an unused allowance, which
    // starts full.
    allowance.left = std::min(pace.burst, allowance.left + static_cast<double>(now - allowance.counted_at) * 1e-9 * pace.rate);
  }
  allowance.counted_at = std::max(allowance.counted_at, now);
  if (allowance.left < 1) return false;
  allowance.left -= 1;
  return true;
}

bool reaches(Place from, Place to, double seconds) {
  return std::abs(to.x - from.x) <= kGuestAcross * seconds && std::abs(to.y - from.y) <= kGuestUpDown * seconds;
}

Place toward(Place from, Place to, double seconds) {
  const double across = kGuestAcross * seconds;
  const double up_down = kGuestUpDown * seconds;
  return {std::clamp(to.x, from.x - across, from.x + across), std::clamp(to.y, from.y - up_down, from.y + up_down)};
}

bool reaches_cell(Place from, std::int32_t x, std::int32_t y, double seconds) {
  // The feet of a player whose chest lies within the reach of the cell.
  const double reach = world_game::kReach;
  const double feet = world_game::kChestHeight;
  // The cell spans x to x + 1, and y grows downwards, so the feet lie below the chest. A player
  // already within the range is its own nearest place and passes.
  const Place nearest{std::clamp(from.x, x - reach, x + 1 + reach),
                      std::clamp(from.y, y + feet - reach, y + 1 + feet + reach)};
  return reaches(from, nearest, seconds);
}

bool within_reach(const world_game::RemotePlayer& player, std::string_view level_text, double x, double y) {
  if (!player.reported) return false;
  const std::optional<world_game::Level> there = world_game::parse_dungeon_key(level_text);
  const std::optional<world_game::Level> standing = world_game::parse_dungeon_key(player.level);
  if (!there || !standing || there->key() != standing->key()) return false;
  return std::abs(x - player.x) <= kGuestReach && std::abs(y - player.y) <= kGuestReach;
}

std::int64_t strongest_hit() {
  static const std::int64_t strongest = [] {
    // Starting at 1 keeps the limit at 2 or more after the factor of 1.5. The table is walked
    // once, on the first call.
    std::uint32_t most = 1;
    for (std::uint32_t id = 1; id < items::kIds; ++id) {
      if (const items::Item* item = items::item_checked(id)) most = std::max({most, item->damage, item->bow_damage});
    }
    return static_cast<std::int64_t>(shared::round_half_up(most * 1.5));
  }();
  return strongest;
}

}  // namespace dori_world::coop
