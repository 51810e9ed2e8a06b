#pragma once
// The world game's record as the arcade shell uses it: its seed, the area
// the player is in, the player's spot and the spot to come back to from a
// dungeon, the camera and the banner. Its tick and drawing are the first,
// small versions: the world itself grows here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::world_game {

// The overworld, or dungeon 0..2.
struct Level {
  std::optional<std::uint8_t> dungeon;
  friend bool operator==(const Level&, const Level&) = default;
};

// An item lying in an area ("world" or "dungeon{}"), in tiles; it cannot
// be picked up before `delay` runs out.
struct Drop {
  std::string area;
  std::uint32_t item = 0;
  std::int32_t count = 0;
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  double delay = 0;
};

// The names of the dungeons' themes, shown when the player enters one.
std::string_view theme_name(std::uint8_t theme);

struct WorldGame {
  explicit WorldGame(std::uint64_t world_seed) : seed(world_seed) {}

  std::uint64_t seed;
  Level level;
  double px = 0;  // the middle of the player's feet, in tiles
  double py = 0;
  double return_x = 0;  // where the player comes out of a dungeon; (0, 0) none
  double return_y = 0;
  bool camera_placed = false;
  std::string banner;
  double banner_time = 0;
  double pose_target = 0;
  bool on_ground = true;
  bool alive = true;
  double vx = 0;
  bool primary_held = false;
  bool secondary_held = false;
  // 36 slots of (item, count), the first nine the hotbar.
  std::array<std::pair<std::uint32_t, std::int32_t>, 36> inventory{};
  std::uint64_t selected = 0;
  bool inventory_changed = false;
  bool friendly_fire = false;
  double hotbar_label = 0;  // seconds the hotbar's label still shows
  std::int32_t facing = 1;
  double swing = 0;  // the swing animation's progress, 0 at its start
  std::vector<Drop> drops;

  // One step of dt seconds; true when it ended the frame itself.
  bool tick(shared::Shared& shared, double dt);
  void render(shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, double w,
              double h, double clock);
  // Whether the player's body at (x, y) overlaps a solid tile.
  bool collides(double x, double y) const;
  // The overworld's ground at column x.
  double surface_height(double x) const;
  // Into dungeon `index` at its entrance, with its theme's banner.
  void enter_dungeon(std::uint8_t index);
  // Out of the current dungeon onto the overworld (the return spot, else
  // beside the dungeon's entrance).
  void return_to_overworld();
  // The music of the area the player is in.
  std::string music_theme() const;
  // The held movement keys and pointer buttons let go.
  void release_held();
  // A new world for `seed`: the overworld back to its generated state, no
  // dungeon made, an empty inventory, full health, the player at the spawn.
  void reset(std::uint64_t seed);
  // Puts items into the inventory: onto stacks of the item first, then
  // into empty slots; returns what did not fit.
  std::int32_t pick_up(std::uint32_t item, std::int32_t count);
  // A thrown stack (item, count) in front of the player.
  void throw_stack(shared::Shared& shared, std::uint32_t item, std::int32_t count);
};

// Where the player comes out of dungeon `index` when the return spot is
// unusable: x beside its entrance column, the same for a seed; y just over
// the ground `ground` there.
double exit_x(std::uint64_t seed, std::uint8_t index);
double exit_y(double ground, std::uint8_t index);

}  // namespace dori_world::world_game
