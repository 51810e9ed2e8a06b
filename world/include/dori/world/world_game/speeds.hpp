#pragma once
// How fast the world game's player moves, in tiles a second: what its steps
// move it by, and what a party host holds a guest's player to.

namespace dori_world::world_game::speeds {

// The walk, and how many times that the swift tonic makes it.
inline constexpr double kWalk = 5.4;
inline constexpr double kSwift = 1.4;
// Sideways as a hit pushes the player off: faster than any walk.
inline constexpr double kKnockBack = 8;
static_assert(kKnockBack >= kWalk * kSwift);
// The fastest fall: faster than a jump, a swim or a hit moves it up.
inline constexpr double kFall = 28;

}  // namespace dori_world::world_game::speeds
