#pragma once
// Another player of the shared world as the party reports it: where it
// stands and is drawn, its pose, hand, armour and skin.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "dori/world/gson.hpp"
#include "dori/world/jmap.hpp"
#include "dori/world/shared/shared.hpp"
#include "dori/world/world_game/level.hpp"

namespace dori_world::world_game {

// What may still come now of something refilled at a steady rate up to a
// burst.
struct Allowance {
  double left = -1;             // below 0 not yet counted
  std::int64_t counted_at = 0;  // process nanoseconds of the last count
};

// What a host has let one guest send: its messages, its hits and arrows
// among them, when it was last sent a welcome it asked for, and where it
// last took the guest's player to stand in the overworld (where the game
// puts it back as it leaves a dungeon).
struct GuestBudget {
  Allowance messages;
  Allowance attacks;
  std::int64_t welcomed_at = 0;  // process nanoseconds of the last welcome asked for; 0 none
  std::optional<std::pair<double, double>> world_place;
};

struct RemotePlayer {
  std::string name;
  std::string level = "world";
  double shown_x = 0;  // drawn position, eased toward (x, y)
  double shown_y = 0;
  double x = 0;  // last reported feet position
  double y = 0;
  double walk = 0;
  double hand_anim = 1.0;
  double pose_blend = 0;
  double hit_flash = 0;
  shared::SpriteSet skin;
  std::int64_t last_seen = 0;  // process nanoseconds of the last report
  std::int32_t facing = 1;
  std::int32_t held = 0;
  std::int32_t armor = 0;
  bool down = false;
  bool skin_requested = false;
  bool reported = false;  // a state of this player was applied: x, y and level are its own
  GuestBudget budget;     // on the host
};

// The other players by key: the relay keys on the host, the host's "uuid"
// values on a guest; Java's iteration order.
using Players = jmap::JavaHashMap<std::string, RemotePlayer>;

// A new record, seen now.
RemotePlayer new_remote_player();

// Where a reported place (x, y) of the area is taken to be: the host's
// bound on a guest's player; none when the player cannot be in that area,
// and it stays where and in the area it stood.
using PlaceBound = std::function<std::optional<std::pair<double, double>>(const Level& area, double x, double y)>;

// Takes a state object's members ("l", "x", "y", "f", "w", "s", "h", "a",
// "d", "fr"), the area and place through `bound` when there is one; a
// jump of more than 6 tiles is drawn at once. The first failing member's
// message otherwise (a number out of its range, an "l" that is not
// exactly an area's name among them), with nothing stored. A state with a "uuid"
// marks the skin as asked for.
gson::Checked<bool> apply_state(RemotePlayer& player, const gson::JsonObject& state, const PlaceBound& bound = nullptr);

}  // namespace dori_world::world_game
