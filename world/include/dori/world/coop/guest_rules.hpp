#pragma once
// What the host lets one guest do to its world: messages at a steady rate
// with a burst, its player moved no faster than the game's player moves,
// hits (on mobs or players) and arrows no faster than a player attacks,
// into another area only through a gate of its own area to that one,
// changes only where a player standing at the guest's last reported place
// could make them, hits no harder than the strongest weapon strengthened,
// and a welcome asked for at most once a second.

#include <cstdint>
#include <string_view>

#include "dori/world/world_game/remote_player.hpp"
#include "dori/world/world_game/speeds.hpp"

namespace dori_world::coop {

// A steady rate a second, and how many may come at once.
struct Pace {
  double rate;
  double burst;
};
// Any message of a guest.
inline constexpr Pace kGuestMessages{60, 240};
// Its hits on mobs and players and its arrows: a player's swings and shots
// share one cooldown, at least 0.3 s (a sword's swing, the quickest bow's
// draw) counted in steps of at most 0.05 s, so never more than 1 / 0.3 a
// second; the burst takes what a second of the host's or the network's
// delay bunches up.
inline constexpr Pace kGuestAttacks{1 / 0.3, 5};
// The farthest a guest's player moves in a second, in tiles: sideways as
// fast as a hit pushes it, up or down as fast as it falls.
inline constexpr double kGuestAcross = world_game::speeds::kKnockBack;
inline constexpr double kGuestUpDown = world_game::speeds::kFall;
// Tiles to each side of the guest's player (columns and rows) within which
// its tile changes, drops, pick-ups, hits and arrows may land: the reach,
// a felled tree, the falling crates around the player, and some lag.
inline constexpr double kGuestReach = 32;
// The fastest a guest's arrow flies, tiles a second.
inline constexpr double kArrowSpeed = 22.5;
// The fastest a dropped item or projectile of any peer moves.
inline constexpr double kFastest = 1000;
// The least time between two welcomes a guest asks for, and between two
// makings of the welcome text that such asking causes.
inline constexpr std::int64_t kWelcomeGapNanos = 1'000'000'000;

// Counts one at `now` (process nanoseconds); false, and nothing counted,
// when it is over its pace.
bool spend(world_game::Allowance& allowance, std::int64_t now, Pace pace);

// A place in an area, in tiles.
struct Place {
  double x = 0;
  double y = 0;
};
// Whether a guest's player at `from` can be at `to` `seconds` later.
bool reaches(Place from, Place to, double seconds);
// The place nearest `to` that a guest's player at `from` reaches in
// `seconds`.
Place toward(Place from, Place to, double seconds);
// Whether a guest's player at `from` can, `seconds` later, stand where
// the game's player uses the tile at cell (x, y): the cell within its
// reach across and up or down of its chest.
bool reaches_cell(Place from, std::int32_t x, std::int32_t y, double seconds);

// Whether (x, y) of the area `level_text` lies within kGuestReach of the
// player's last reported place, in the same area.
bool within_reach(const world_game::RemotePlayer& player, std::string_view level_text, double x, double y);

// The most one hit or arrow of a player can take: the strongest weapon's
// or bow's damage with the strength tonic.
std::int64_t strongest_hit();

}  // namespace dori_world::coop
