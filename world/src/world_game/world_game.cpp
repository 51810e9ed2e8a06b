/*
 * Keeps one player's game state over an overworld and three dungeon slots, and moves bodies
 * through the tiles. The current level decides which area the collision tests read, so a level's
 * dungeon must exist before that level becomes current; the ensure and set functions create it on
 * demand, while the const accessors abort if it is absent. Spawning, entering, leaving and
 * resetting change the level first and then place the player. Simulations and liquids are held per
 * level under the level's key. The end of the code adds cached edge gradients and a steady
 * nanosecond clock.
 */
#include "dori/world/world_game/world_game.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "dori/java_cast.hpp"
#include "dori/world/audio/audio.hpp"
#include "dori/world/world_game/fluids.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/shared/backdrop.hpp"
#include "dori/world/world_game/party.hpp"

namespace dori_world::world_game {
namespace {

constexpr double kMargin = 0.000001;
constexpr double kHalfWidth = 0.3;
constexpr double kBodyHeight = 1.85;
constexpr std::uint32_t kPlatform = 19;

[[noreturn]] void stop(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::abort();
}

// Column by column from the left, row by row from the top: the first
// solid tile of the box [x - hw, x + hw] x [y - h, y].
bool box_collides(const Area& area, double x, double y, double hw, double h) {
  const std::int32_t x0 = cell(x - hw);
  const std::int32_t x1 = cell(x + hw - kMargin);
  const std::int32_t y0 = cell(y - h);
  const std::int32_t y1 = cell(y - kMargin);
  // The 64-bit counters let the loop end even when the last index is the largest 32-bit value.
  for (std::int64_t cx = x0; cx <= x1; ++cx) {
    for (std::int64_t cy = y0; cy <= y1; ++cy) {
      if (items::item(area.block_at(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy))).solid) return true;
    }
  }
  return false;
}

bool steps_up(std::uint32_t kind) {
  return kind == 2 || kind == 4 || kind == 5 || kind == 7 || kind == 13 || kind == 14;
}

}  // namespace

// Floors before converting, so -0.5 falls in cell -1; plain truncation would merge it with cell 0.
std::int32_t cell(double v) { return dori::java::to_int(std::floor(v)); }

std::string_view theme_name(std::uint8_t theme) {
  static constexpr std::array<std::string_view, 3> kNames = {"Crimson Crypt", "Sunken Foundry", "Void Spire"};
  return kNames[std::min<std::size_t>(theme, 2)];
}

MobBox mob_box(std::uint32_t kind) {
  const sim::MobStats stats = sim::mob_stats(kind);
  return {stats.width, stats.height};
}

// Climbs in whole tiles until the body fits both here and one tile higher, which leaves headroom.
// The climb ends once y is 1 or less, even if that place is still blocked.
double respawn_height(const Area& area, double x, double surface) {
  double y = surface;
  while (y > 1 && (box_collides(area, x, y, kHalfWidth, kBodyHeight) ||
                   box_collides(area, x, y - 1, kHalfWidth, kBodyHeight))) {
    y -= 1;
  }
  return y;
}

// Each further gate lies 12 rows deeper below its surface, down to row 114 at most: with the
// surface at 70, k = 0 gives 100, k = 1 gives 112, and k = 2 would give 124 but is capped.
std::pair<std::int32_t, std::int32_t> gate_cell(const world::Overworld& overworld, std::int32_t k) {
  const std::int32_t x = world::dungeon_column(overworld.seed, k);
  const std::int64_t h = world::surface_height(overworld, x);
  return {x, static_cast<std::int32_t>(std::min<std::int64_t>(h + 30 + 12 * k, 114))};
}

// The middle of the column two to the right of the gate, with the feet just above the bottom of
// the gate's row: gate (40, 100) gives (42.5, 100.999).
std::pair<double, double> gate_exit(const world::Overworld& overworld, std::int32_t k) {
  const auto [gx, gy] = gate_cell(overworld, k);
  return {gx + 2.5, gy + 1 - 0.001};
}

WorldGame::WorldGame(std::int64_t world_seed) : overworld(world_seed) { reset(world_seed); }

const Area& WorldGame::area() const { return level_area(level); }

// Unlike level_area_mut, this doesn't generate a dungeon; it aborts if the current one is absent.
Area& WorldGame::area_mut() {
  if (!level.dungeon) return overworld;
  const std::uint8_t k = *level.dungeon;
  if (k > 2 || !dungeons[k]) stop("dungeon created");
  return *dungeons[k];
}

const Area& WorldGame::level_area(const Level& l) const {
  if (!l.dungeon) return overworld;
  return dungeon(*l.dungeon);
}

// Generates at most once per slot, from the overworld's seed. The reference refers to the slot
// itself, so it must not be kept across reset or restore_own_world, which replace the slots'
// contents.
dungeon::Dungeon& WorldGame::ensure_dungeon(std::uint8_t k) {
  if (k > 2) stop("dungeon created");
  std::optional<dungeon::Dungeon>& slot = dungeons[k];
  if (!slot) slot = dungeon::generate(overworld.seed, k);
  return *slot;
}

const dungeon::Dungeon& WorldGame::dungeon(std::uint8_t k) const {
  if (k > 2 || !dungeons[k]) stop("dungeon created");
  return *dungeons[k];
}

Area& WorldGame::level_area_mut(const Level& l) {
  if (!l.dungeon) return overworld;
  return ensure_dungeon(*l.dungeon);
}

void WorldGame::set_level(const Level& l) {
  if (l.dungeon) ensure_dungeon(*l.dungeon);
  level = l;
}

bool WorldGame::collides(double x, double y) const { return box_collides(area(), x, y, kHalfWidth, kBodyHeight); }

bool WorldGame::mob_collides(const Level& l, std::uint32_t kind, double x, double y) const {
  const MobBox box = mob_box(kind);
  return box_collides(level_area(l), x, y, box.half_width / 100.0, box.height / 100.0);
}

// Moves sideways first, then vertically from the resulting column. Gravity is added on every call,
// so a standing mob sinks slightly and lands again, which is what renews on_ground.
void WorldGame::mob_move(double dt, const Level& l, sim::Mob& mob) const {
  const MobBox box = mob_box(mob.kind);
  const double hw = box.half_width / 100.0;
  mob.vy = std::min(mob.vy + 34 * dt, 26.0);
  const double nx = mob.x + mob.vx * dt;
  if (!mob_collides(l, mob.kind, nx, mob.y)) {
    // A grounded mob of a stepping kind may climb one tile. The lift of 1.05 slightly exceeds a
    // tile, and the fall below settles the rest.
    mob.x = nx;
  } else if (mob.on_ground && steps_up(mob.kind) && !mob_collides(l, mob.kind, nx, mob.y - 1.05)) {
    mob.x = nx;
    mob.y -= 1.05;
  } else {
    mob.vx = 0;
    mob.blocked += 1;
  }
  const double ny = mob.y + mob.vy * dt;
  if (mob.vy <= 0) {
    if (mob_collides(l, mob.kind, mob.x, ny)) {
      mob.vy = 0;
    } else {
      mob.y = ny;
      mob.on_ground = false;
    }
    return;
  }
  const std::int32_t r = cell(ny);
  // Platforms hold only falling mobs whose feet enter the row from above. With feet at 9.9999 and
  // ny = 10.08, r is 10 and the old row 9, so the mob rests at 9.9999 again; feet already at 10.5
  // pass through.
  const bool crosses = mob.y == std::floor(mob.y) || r > cell(mob.y - kMargin);
  if (crosses && mob.y <= r + 0.001) {
    const Area& a = level_area(l);
    for (std::int64_t cx = cell(mob.x - hw); cx <= cell(mob.x + hw - kMargin); ++cx) {
      if (a.block_at(static_cast<std::int32_t>(cx), r) == kPlatform) {
        mob.y = r - 0.0001;
        mob.vy = 0;
        mob.on_ground = true;
        return;
      }
    }
  }
  if (mob_collides(l, mob.kind, mob.x, ny)) {
    mob.y = r - 0.0001;
    mob.vy = 0;
    mob.on_ground = true;
  } else {
    mob.y = ny;
    mob.on_ground = false;
  }
}

std::pair<double, double> WorldGame::spawn_place(const Level& l) {
  if (l.dungeon) {
    const dungeon::Dungeon& d = ensure_dungeon(*l.dungeon);
    return {d.entrance_x + 0.5, d.entrance_y - 0.001};
  }
  return {0.5, respawn_height(overworld, 0.5, static_cast<double>(world::surface_height(overworld, 0)))};
}

void WorldGame::respawn() {
  std::tie(px, py) = spawn_place(level);
  vx = 0;
  vy = 0;
  health = max_health;
}

void WorldGame::enter_dungeon(std::uint8_t k) {
  const dungeon::Dungeon& d = ensure_dungeon(std::min<std::uint8_t>(k, 2));
  level = Level::in_dungeon(static_cast<std::uint8_t>(d.index));
  banner = theme_name(d.theme);
  banner_time = 3.2;
  respawn();
  camera_placed = false;
}

// The dungeon index is read before the level changes, and the level changes before collides, which
// tests the current area. A return point of (0, 0) counts as unset; that or a blocked point leads
// to the gate's exit.
void WorldGame::return_to_overworld() {
  const std::uint8_t left = level.dungeon.value_or(0);
  level = Level::world();
  px = rx;
  py = ry;
  if ((rx == 0 && ry == 0) || collides(px, py)) std::tie(px, py) = gate_exit(overworld, left);
  camera_placed = false;
}

// Returns false and changes nothing outside a party world. The level and overworld are put back
// before respawn, since the spawn point is computed from them.
bool WorldGame::restore_own_world() {
  if (!in_party_world) return false;
  in_party_world = false;
  std::optional<world::Overworld> own = std::exchange(own_world, std::nullopt);
  if (own) {
    overworld = std::move(*own);
    if (own_dungeons) dungeons = std::move(*own_dungeons);
  }
  own_dungeons.reset();
  sims.clear();
  drops.clear();
  level = Level::world();
  respawn();
  camera_placed = false;
  return true;
}

void WorldGame::release_held() {
  mouse_left = false;
  mouse_right = false;
  key_left = false;
  key_right = false;
  key_jump = false;
  key_down = false;
}

// Dungeons derive from the seed, so they are dropped with the old overworld. max_health must be
// set before respawn, which copies it into health.
void WorldGame::reset(std::int64_t world_seed) {
  overworld = world::Overworld(world_seed);
  dungeons = {};
  sims.clear();
  liquids.clear();
  level = Level::world();
  health = 10;
  max_health = 10;
  armor = 0;
  inventory = {};
  rx = 0;
  ry = 0;
  respawn();
  camera_placed = false;
  inventory_changed = true;
}

void WorldGame::set_block(const Level& l, std::int32_t x, std::int32_t y, std::uint32_t id) {
  fluids::set_block(liquids.try_emplace(l.key()).first->second, {*this, l}, x, y, id);
}

// Only sends the edit and leaves local tiles alone. Without an open link, or when neither hosting
// nor in a party world, it does nothing.
void WorldGame::send_edit(const Level& l, std::int32_t x, std::int32_t y, std::uint32_t id) {
  if (!link || !link->is_open() || !(link->is_host() || in_party_world)) return;
  link->send(party::edit_message(l, x, y, id));
}

sim::Sim& WorldGame::ensure_sim(const Level& l) {
  if (l.dungeon) ensure_dungeon(*l.dungeon);
  if (const auto it = sims.find(l.key()); it != sims.end()) return it->second;
  sim::Sim fresh(l, java::SplittableRandom::new_unseeded());
  // A linked guest in a party world starts with an empty simulation; otherwise a dungeon's first
  // simulation is filled from its spawn list.
  const bool owns_mobs = !link || link->is_host() || !in_party_world;
  if (l.dungeon && owns_mobs) {
    static constexpr std::array<std::array<std::uint32_t, 2>, 3> kKinds = {{{10, 5}, {9, 6}, {8, 7}}};
    const dungeon::Dungeon& d = dungeon(*l.dungeon);
    for (const dungeon::Spawn& spawn : d.spawns) {
      // The dungeon index picks the pair and the variant picks within it: index 2, variant 0 gives
      // kind 8, which flies, so a spawn at y = 40 starts at 37.999 instead of 39.999.
      const std::uint32_t kind = kKinds[std::min<std::size_t>(d.index, 2)][spawn.variant == 0 ? 0 : 1];
      const bool flies = kind == 1 || kind == 3 || kind == 6 || kind == 8;
      fresh.push_mob(sim::Mob(fresh.next_id++, kind, spawn.x + 0.5, spawn.y - (flies ? 2 : 0) - 0.001));
    }
  }
  return sims.emplace(l.key(), std::move(fresh)).first->second;
}

void WorldGame::show_status(std::string_view text) {
  banner = text;
  banner_time = 3.2;
}

void WorldGame::push_dropped(Drop drop) { drops.push_back(std::move(drop)); }

void WorldGame::clear_dropped() { drops.clear(); }

// Builds the gradient once per kind and returns a copy. Kind 0 fades along y, and kind 1 and the
// rest fade along x from opposite ends.
EdgeShade edge_shade(WorldGame& world, std::int32_t kind) {
  if (const auto it = world.edge_shades.find(kind); it != world.edge_shades.end()) return it->second;
  EdgeShade shade;
  const float alpha = kind == 0 ? 0.55F : 0.4F;
  shade.stops = {{{0, 0, 0, alpha}, 0.0}, {{0, 0, 0, 0}, 1.0}};
  if (kind == 0) {
    shade.end = {0, 1};
  } else if (kind == 1) {
    shade.end = {1, 0};
  } else {
    shade.start = {1, 0};
  }
  world.edge_shades.emplace(kind, shade);
  return shade;
}

// Both clocks are read once, on the first call, and that pair serves for the rest of the process.
const ClockAnchor& clock_anchor() {
  static const ClockAnchor anchor{dori::clock::steady_now(), dori::clock::now_nanos()};
  return anchor;
}

// Adds steady time to the anchored wall time, so later changes to the system clock don't shift the
// result.
std::int64_t anchored_nanos(const ClockAnchor& anchor, dori::clock::SteadyTime now) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - anchor.steady).count();
  // Elapsed time can be negative on the first call, because process_nanos may read the current
  // time before the anchor is made; the anchor's own time is then returned.
  return elapsed > 0 ? anchor.wall_nanos + elapsed : anchor.wall_nanos;
}

std::int64_t process_nanos() { return anchored_nanos(clock_anchor(), dori::clock::steady_now()); }



}  // namespace dori_world::world_game
