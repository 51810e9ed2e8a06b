// One frame of the world game: timers, the player's walk, jumps, swimming
// and falls, hazards, death and respawn, the liquids, the simulations,
// dropped items, the sky tint, the motes, the camera and the save request.

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/java_cast.hpp"
#include "dori/world/audio/audio.hpp"
#include "dori/world/fdlibm.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/shared/backdrop.hpp"
#include "dori/world/sim/step.hpp"
#include "dori/world/world_game/draw.hpp"
#include "dori/world/world_game/fluids.hpp"
#include "dori/world/world_game/party.hpp"
#include "dori/world/world_game/save.hpp"
#include "dori/world/world_game/speeds.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game {
namespace steps {
namespace {

using shared::Colour;

constexpr std::uint32_t kIce = 35;
constexpr std::uint32_t kPlatform = 19;
constexpr std::uint32_t kCrate = 46;
constexpr std::uint32_t kFeatherCharm = 84;
constexpr std::size_t kMostMotes = 160;
// Keeps a right edge that lies exactly on a cell border out of the next column: at x = 2.7 the
// edge is 3.0, and the body covers column 2 but not 3.
constexpr double kMargin = 0.000001;

bool solid(std::uint32_t id) { return items::item(id).solid; }

// Eases from 0 to 1 with a flat start and end; 0.25 gives 0.0625 * 2.5 = 0.15625. Input outside 0
// to 1 is clamped first.
double smooth01(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// The climate weights of the sky tint and the music at climate value b.
struct Weights {
  double frost;
  double ash;
  double forest;
};
// Frost rises between 0.57 and 0.63, ash takes its share of what frost leaves from 0.39 to 0.45,
// and forest gets the rest, so the three add up to 1. At b = 0.42 ash and forest are 0.5 each; at
// 0.6 frost and ash are. The max keeps rounding from making forest negative.
Weights weights(double b) {
  const double frost = smooth01((b - 0.57) / 0.06000000000000005);
  const double ash = (1 - frost) * smooth01((b - 0.39) / 0.06);
  return {frost, ash, std::max(1 - ash - frost, 0.0)};
}

Colour rgba(double r, double g, double b, double a) {
  return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)};
}

void play(shared::Shared& shared, std::string_view name, float volume, double pitch) {
  audio::play_sound(shared.audio, name, volume, pitch);
}

// Takes a point in the world and converts it with the present view, because the particles are
// spawned at screen coordinates.
void particles_at(WorldGame& w, shared::Shared& shared, Colour colour, std::int32_t n, double x, double y,
                         double gravity) {
  const auto [sx, sy] = draw::screen_point(w, x, y);
  shared::spawn_particles(shared, colour, n, sx, sy, gravity);
}

// A Platform in row `row` under the body's columns at x.
bool platform_under(const Area& area, double x, std::int32_t row) {
  for (std::int64_t cx = cell(x - 0.3); cx <= cell(x + 0.3 - kMargin); ++cx) {
    if (area.block_at(static_cast<std::int32_t>(cx), row) == kPlatform) return true;
  }
  return false;
}

// Solid ground within 0.02 under the feet counts at once. A platform counts if the feet are at its
// top and down is not held, which is how the player drops through one.
bool recompute_grounded(const WorldGame& w) {
  if (w.collides(w.px, w.py + 0.02)) return true;
  if (w.key_down) return false;
  const std::int32_t row = cell(w.py + 0.02);
  // Landing leaves the feet 0.0001 above a row: at 9.9999 the row is 10 and the difference is 0,
  // well within 0.02.
  return std::abs(w.py + 0.0001 - std::floor(w.py + 0.02)) <= 0.02 && platform_under(w.area(), w.px, row);
}

bool holds(const WorldGame& w, std::uint32_t item) {
  return std::any_of(w.inventory.begin(), w.inventory.end(), [item](const Slot& s) { return s.first == item && s.second > 0; });
}

// The free room for `item` over every slot.
std::int64_t room_for(const WorldGame& w, std::uint32_t item) {
  const std::int64_t most = items::item(item).max_stack;
  std::int64_t room = 0;
  for (const auto& [id, count] : w.inventory) {
    if (count <= 0) {
      room += most;
    } else if (id == item) {
      // A slot holding more than the limit adds nothing rather than a negative amount. With a
      // limit of 99, an empty slot and one holding 90 of the item give 108.
      room += std::max<std::int64_t>(most - count, 0);
    }
  }
  return room;
}

// Crates with air under them drop a row, scanning from below the player up.
void fall_crates(WorldGame& w, shared::Shared& shared) {
  if (w.crate_timer > 0) return;
  w.crate_timer = 0.12;
  const std::int32_t ix = cell(w.px);
  const std::int32_t iy = cell(w.py);
  // Going upward means a crate that has just dropped is not met again in this pass, and the crate
  // above it finds its cell already empty, so a stack falls together one row at a time. The 64-bit
  // counters keep the window's edges from overflowing.
  for (std::int64_t y = static_cast<std::int64_t>(iy) + 14; y >= static_cast<std::int64_t>(iy) - 14; --y) {
    for (std::int64_t x = static_cast<std::int64_t>(ix) - 20; x <= static_cast<std::int64_t>(ix) + 20; ++x) {
      const auto cx = static_cast<std::int32_t>(x);
      const auto cy = static_cast<std::int32_t>(y);
      const Area& area = w.area();
      if (area.block_at(cx, cy) != kCrate || area.block_at(cx, cy + 1) != 0) continue;
      w.set_block(w.level, cx, cy, 0);
      w.set_block(w.level, cx, cy + 1, kCrate);
      // The crate now lies at cy + 1, so a solid cell at cy + 2 means it has landed. A crate still
      // falling makes no sound.
      if (solid(w.area().block_at(cx, cy + 2))) {
        play(shared, "land", 0.6F, 0.8);
        shared.shake = std::max(shared.shake, 1.5);
      }
    }
  }
}

// Moves vx toward a target speed instead of setting it. Holding both direction keys cancels out
// and brakes like holding neither.
void walk(WorldGame& w, double dt) {
  const int dir = (w.key_right ? 1 : 0) - (w.key_left ? 1 : 0);
  if (dir != 0) {
    if (dir != w.facing) {
      w.facing = dir;
      w.turn_anim = 0.2;
    }
    w.pose_target = 0;
  }
  const double pose = dir != 0 ? 0 : w.pose_target;
  // The share is capped at 1 so that a long frame reaches the target pose and does not overshoot
  // it.
  w.pose_blend += std::min(14 * dt, 1.0) * (pose - w.pose_blend);
  w.turn_anim = std::min(w.turn_anim + 7 * dt, 1.0);
  const double target = dir * speeds::kWalk * (w.swift_time > 0 ? speeds::kSwift : 1);
  // How fast vx may change: 24 in the air, 12 on ice and 46 on other ground. With dt = 0.05 that
  // is at most 2.3 on normal ground and 0.6 on ice, which makes ice slippery.
  double a = 24;
  if (w.grounded) a = w.area().block_at(cell(w.px), cell(w.py + 0.05)) == kIce ? 12 : 46;
  const double step = a * dt;
  w.vx = w.vx < target ? std::min(w.vx + step, target) : std::max(w.vx - step, target);
}

// Two short timers forgive bad timing. coyote allows a jump up to 0.09 after leaving the ground,
// and jump_buffer, set by on_world_key, keeps a press alive for 0.13 so that one made just before
// landing still counts.
void jump(WorldGame& w, shared::Shared& shared, double dt) {
  if (w.grounded) {
    w.coyote = 0.09;
    w.air_jumps = holds(w, kFeatherCharm) ? 1 : 0;
  } else {
    w.coyote -= dt;
  }
  w.jump_buffer -= dt;
  if (w.jump_buffer <= 0 || !(w.coyote > 0 || w.air_jumps > 0)) return;
  // No ground time is left, so this jump spends the one the charm gave. A jump within the coyote
  // time leaves it unspent.
  if (w.coyote <= 0) {
    w.air_jumps -= 1;
    particles_at(w, shared, rgba(240 / 255.0, 240 / 255.0, 1, 0.7), 8, w.px, w.py, 0);
  }
  // y grows downward, so a negative speed is upward.
  w.vy = -12.9;
  w.grounded = false;
  // Both timers are emptied so that one press gives one jump; otherwise the next tick would find
  // them still running and jump again.
  w.jump_buffer = 0;
  w.coyote = 0;
  play(shared, "jump", 0.8F, 0.95 + 0.1 * w.rng.next_double());
}

void swim_or_fall(WorldGame& w, double dt) {
  // Tested half a tile above the feet, so liquid that merely covers the feet does not make the
  // player swim.
  const std::uint32_t t = w.area().block_at(cell(w.px), cell(w.py - 0.5));
  if (t == fluids::kLava || t == fluids::kWater) {
    const bool lava = t == fluids::kLava;
    // The limit also brakes a fast dive at once: falling into water at 20 continues at 4.
    w.vy = std::min(w.vy + 10 * dt, lava ? 2.5 : 4.0);
    if (w.key_jump) w.vy = std::max(w.vy - 30 * dt, -6.0);
    // A power of dt makes the drag independent of the frame length: over one second water leaves
    // half of the sideways speed and lava a fifth.
    w.vx *= fdlibm::pow(lava ? 0.2 : 0.5, dt);
    return;
  }
  // Letting go of jump while still rising fast adds to gravity, 96 in all instead of 40, so a
  // short press gives a low jump.
  if (w.vy < -4 && !w.key_jump) w.vy += 56 * dt;
  w.vy = std::min(w.vy + 40 * dt, speeds::kFall);
}

// Tries four things in order: move freely, push a crate, step up one tile, or stop at the wall.
// The first that works ends the move.
void move_across(WorldGame& w, shared::Shared& shared, double dt) {
  const double nx = w.px + w.vx * dt;
  if (!w.collides(nx, w.py)) {
    w.px = nx;
    return;
  }
  const int s = w.vx > 0 ? 1 : -1;
  const std::int32_t cx = cell(nx + 0.3 * s);
  const std::int32_t cy = cell(w.py - 0.5);
  const Area& area = w.area();
  // Needs air behind the crate and a finished cooldown. The crate moves one cell, while the player
  // stays put for this tick and keeps 0.3 of the speed.
  if (area.block_at(cx, cy) == kCrate && area.block_at(cx + s, cy) == 0 && w.push_cooldown <= 0) {
    w.push_cooldown = 0.18;
    w.set_block(w.level, cx, cy, 0);
    w.set_block(w.level, cx + s, cy, kCrate);
    play(shared, "drop", 0.5F, 1.4);
    w.vx *= 0.3;
    return;
  }
  // Climbs a ledge one tile high without a jump. The body must fit a tile higher both here and at
  // the new x, or the head would end up in a ceiling.
  if (w.grounded && !w.collides(nx, w.py - 1) && !w.collides(w.px, w.py - 1)) {
    w.px = nx;
    w.py -= 1;
    return;
  }
  // Sets the body's edge 0.0001 off the wall so that the next test does not count as touching.
  // Moving right to 4.8 gives floor(5.1) - 0.3001 = 4.6999; moving left to 5.2 gives 5.3001.
  w.px = w.vx * dt <= 0 ? std::floor(nx - 0.3) + 1 + 0.3 + 0.0001 : std::floor(nx + 0.3) - 0.3 - 0.0001;
  if (w.collides(w.px, w.py)) w.px -= w.vx * dt;
  w.vx = 0;
}

// The vertical move; the speed before it.
void move_up_down(WorldGame& w, double dt) {
  const double dy = w.vy * dt;
  const double ny = w.py + dy;
  if (dy <= 0) {
    if (w.collides(w.px, ny)) {
      // The head is 1.85 above the feet. Rising to 6.8 puts it at 4.95 in row 4, so the feet stop
      // at 6.8501 and the head just under that row at 5.0001.
      w.py = std::floor(ny - 1.85) + 1 + 1.85 + 0.0001;
      w.vy = 0;
    } else {
      w.py = ny;
      // A rising player is never grounded, even while still within reach of the floor; with no
      // vertical motion the ground is looked up again.
      w.grounded = dy < 0 ? false : recompute_grounded(w);
    }
    return;
  }
  const std::int32_t row = cell(ny);
  // A platform holds feet that began the move at or above its top, so the player can jump up
  // through it from below. Holding down falls through.
  if (!w.key_down && w.py <= std::floor(ny) + 0.001 && platform_under(w.area(), w.px, row)) {
    w.py = std::floor(ny) - 0.0001;
    w.vy = 0;
    w.grounded = true;
  } else if (w.collides(w.px, ny)) {
    const double from = w.py;
    w.py = std::floor(ny) - 0.0001;
    // A fast fall can cross two row tops in one tick: the upper row, when
    // it is what holds the feet, is where they land.
    const double upper = std::floor(ny) - 1 - 0.0001;
    // Falling from 9.5 to 11.2 first tries 10.9999. If row 10 is solid that collides, and the
    // landing is at 9.9999 instead, which is still below the starting point.
    if (w.collides(w.px, w.py) && upper >= from && !w.collides(w.px, upper)) {
      w.py = upper;
    } else if (w.collides(w.px, w.py)) {
      w.py = std::ceil(w.py - 1.85) + 1.85 - 0.0001;
    }
    w.grounded = true;
    w.vy = 0;
  } else {
    w.py = ny;
    w.grounded = recompute_grounded(w);
  }
}

// The order of the steps matters: walk and jump use the ground state left by the previous tick,
// gravity comes next, and the sideways move precedes the vertical one, which settles whether the
// player now stands.
void move_player(WorldGame& w, shared::Shared& shared, double dt) {
  if (w.since_hurt > 4 && w.regen_timer > 3 && w.health < w.max_health) {
    w.regen_timer = 0;
    w.health += 1;
  }
  walk(w, dt);
  jump(w, shared, dt);
  swim_or_fall(w, dt);
  move_across(w, shared, dt);
  // Read before the vertical move, because landing sets vy to 0 and the impact speed would be
  // lost.
  const double fall = w.vy;
  const bool was_grounded = w.grounded;
  move_up_down(w, dt);
  if (fall > 9 && !was_grounded && w.grounded) {
    play(shared, "land", 0.7F, 1);
    particles_at(w, shared, rgba(200 / 255.0, 170 / 255.0, 150 / 255.0, 0.6), 5, w.px, w.py, 300);
    // A landing at 30 costs (30 - 23) / 1.5 = 4.67, cut to 4, before armor. Passing the player's
    // own x as the source means no sideways push.
    if (fall > 25) w.hurt(shared, dori::java::to_int((fall - 23) / 1.5), w.px);
  }
  if (w.grounded && std::abs(w.vx) > 0.5) {
    // Advances with the distance walked, so the legs keep pace with the actual speed.
    w.walk_phase += std::abs(w.vx) * dt * 2.3;
    w.walk_blend = std::min(w.walk_blend + 6 * dt, 1.0);
    w.step_timer -= dt;
    if (w.step_timer <= 0) {
      w.step_timer = 0.3;
      play(shared, "step", 0.6F, 0.9 + 0.2 * w.rng.next_double());
    }
  } else {
    w.walk_blend = std::max(w.walk_blend - 6 * dt, 0.0);
  }
  if (w.py > w.area().height() + 4) {
    w.hurt(shared, 4, w.px);
    // Happens even when hurt was ignored because of a recent hit, so a player who falls out of the
    // area is brought back either way.
    w.respawn();
  }
  w.hand_anim = std::min(w.hand_anim + dt / 0.26, 1.0);
}

void step_liquids(WorldGame& w, double dt) {
  // With an open link a guest leaves the liquids alone; the host steps them, and so does a game
  // without an open link.
  if (w.link && w.link->is_open() && !w.link->is_host()) return;
  // Stepped in its place: nothing the step calls reaches the table.
  FluidState& state = w.liquids.try_emplace(w.level.key()).first->second;
  const fluids::Context context{w, w.level};
  const Area& area = context.area();
  state.rescan_wait -= dt;
  if (state.rescan_wait <= 0) {
    // The scan around the player finds liquid that can start to flow and runs every 0.5; between
    // scans the queues carry the work.
    state.rescan_wait = 0.5;
    const std::int32_t ix = cell(w.px);
    const std::int32_t iy = cell(w.py);
    const std::int64_t top = std::max<std::int64_t>(static_cast<std::int64_t>(iy) - 25, 0);
    // Stops two short of the height so that the row below a scanned cell still lies inside the
    // area.
    const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(iy) + 25, area.height() - 2);
    for (std::int64_t x = static_cast<std::int64_t>(ix) - 40; x <= static_cast<std::int64_t>(ix) + 40; ++x) {
      for (std::int64_t y = top; y <= bottom; ++y) {
        const auto cx = static_cast<std::int32_t>(x);
        const auto cy = static_cast<std::int32_t>(y);
        const std::uint32_t t = area.block_at(cx, cy);
        if (t != fluids::kWater && t != fluids::kLava) continue;
        if (!fluids::can_flow_into(state, context, cx, cy + 1, t) && !fluids::can_flow_into(state, context, cx - 1, cy, t) &&
            !fluids::can_flow_into(state, context, cx + 1, cy, t)) {
          continue;
        }
        const CellKey key = fluids::key_of(cx, cy);
        // The queued set keeps a cell from entering a queue twice. Water and lava have queues of
        // their own because they are stepped at different rates.
        if (!fluids::mark_queued(state.queued, key)) (t == fluids::kWater ? state.water : state.lava).push_back(key);
      }
    }
  }
  state.water_time += dt;
  // Steps of fixed length keep the flow the same at any frame rate, and the remainder carries
  // over: a dt of 0.05 gives one water step and leaves about 0.0167. Lava below works alike at 7
  // steps a second.
  while (state.water_time >= 1.0 / 30) {
    state.water_time -= 1.0 / 30;
    fluids::step(state, context, fluids::kWater);
  }
  state.lava_time += dt;
  while (state.lava_time >= 1.0 / 7) {
    state.lava_time -= 1.0 / 7;
    fluids::step(state, context, fluids::kLava);
  }
}

// True means the frame must end here: tick returns at once without running the rest of its steps.
bool step_simulations(WorldGame& w, shared::Shared& shared, double dt) {
  const bool guest = w.link && !w.link->is_host() && w.in_party_world;
  // A guest steps the area it is in with an empty player list and the flag off, unlike the calls
  // further down.
  if (guest) return sim::step(w.ensure_sim(w.level), w, shared, {}, false, dt);
  // Kept from tick to tick: a tick at rest allocates nothing.
  thread_local std::vector<sim::Player> here;
  here.clear();
  // A dead player is left out of the list, so the simulation has no position for it.
  if (w.dead_timer <= 0) here.push_back({"local", w.px, w.py});
  if (w.players.empty()) return sim::step(w.ensure_sim(w.level), w, shared, here, true, dt);
  // With the party's players: each area where someone stands, in the order
  // first met (the local player first), a text that names no area counting
  // as the overworld.
  std::vector<std::pair<Level, std::vector<sim::Player>>> areas;
  const auto join = [&](const Level& l, sim::Player p) {
    // Areas are compared by level, so players in the same dungeon share one entry and that dungeon
    // is stepped once for all of them.
    auto it = std::find_if(areas.begin(), areas.end(), [&](const auto& a) { return a.first == l; });
    if (it == areas.end()) it = areas.insert(areas.end(), {l, {}});
    it->second.push_back(std::move(p));
  };
  if (!here.empty()) join(w.level, here.front());
  for (const auto entry : w.players.iter()) {
    if (entry.value.down) continue;
    join(parse_dungeon_key(entry.value.level).value_or(Level::world()), {entry.key, entry.value.x, entry.value.y});
  }
  bool current = false;
  for (const auto& [l, players] : areas) {
    current = current || l == w.level;
    if (sim::step(w.ensure_sim(l), w, shared, players, true, dt)) return true;
  }
  // If nobody alive stands in the local player's area, for example because that player is dead, it
  // is still stepped once with an empty list.
  return !current && sim::step(w.ensure_sim(w.level), w, shared, {}, true, dt);
}

void contact_damage(WorldGame& w, shared::Shared& shared) {
  const auto it = w.sims.find(w.level.key());
  if (it == w.sims.end()) return;
  for (const sim::Mob& mob : it->second.mobs) {
    // These two kinds do no damage by touch.
    if (mob.kind == 11 || mob.kind == 12) continue;
    const MobBox box = mob_box(mob.kind);
    // Mob boxes are in hundredths of a tile and y is the bottom edge for both bodies. A half width
    // of 40 touches when the centers are less than 0.4 + 0.3 = 0.7 apart.
    const bool overlaps = std::abs(mob.x - w.px) < box.half_width / 100.0 + 0.3 && w.py - 1.85 < mob.y &&
                          mob.y - box.height / 100.0 < w.py;
    if (!overlaps || (mob.kind == 7 && mob.telegraph > 0.2)) continue;
    // The first hit starts hurt_time, so further mobs touched in the same tick have no effect.
    w.hurt(shared, sim::mob_stats(mob.kind).damage + (mob.phase >= 2 ? 1 : 0), mob.x);
  }
}

void projectile_hits(WorldGame& w, shared::Shared& shared, double dt) {
  const auto it = w.sims.find(w.level.key());
  if (it == w.sims.end()) return;
  std::vector<sim::Projectile>& list = it->second.projectiles;
  // The index advances only past a projectile that stays, since erasing moves the next one into
  // its place.
  for (std::size_t i = 0; i < list.size();) {
    sim::Projectile& p = list[i];
    if (!p.hostile) {
      ++i;
      continue;
    }
    // Turns the velocity gradually toward a point one tile above the player's feet while keeping
    // the speed, at least 3. The minimum length of 0.1 avoids a division by zero when the
    // projectile is on that point.
    if (p.homing) {
      const double dx = w.px - p.x;
      const double dy = w.py - 1 - p.y;
      const double length = std::max(fdlibm::hypot(dx, dy), 0.1);
      const double speed = std::max(fdlibm::hypot(p.vx, p.vy), 3.0);
      const double k = std::min(dt * 1.6, 1.0);
      p.vx += (dx / length * speed - p.vx) * k;
      p.vy += (dy / length * speed - p.vy) * k;
    }
    static constexpr std::array<double, 5> kRadius = {0.18, 0.3, 0.32, 0.18, 0.5};
    // The table covers kinds 0 to 4, kind 6 has its own radius, and other kinds use 0.18.
    const double r = p.kind == 6 ? 0.6 : p.kind < kRadius.size() ? kRadius[p.kind] : 0.18;
    // Extra reach below the feet: kind 4 still hits with its center up to 1.1 under the player,
    // and kind 6 up to 3.2.
    const double e = p.kind == 4 ? 1.1 : p.kind == 6 ? 3.2 : 0;
    const bool armed = p.kind != 6 || p.age >= 0.12;
    if (armed && std::abs(p.x - w.px) < 0.3 + r && p.y > w.py - 1.85 - r && p.y < w.py + std::max(r, e)) {
      w.hurt(shared, p.damage, p.x);
      // Other kinds vanish on contact, even when hurt ignores the hit. Kinds 4 and 6 stay, and
      // hurt_time is what keeps them from doing damage on each tick.
      if (p.kind != 4 && p.kind != 6) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    }
    ++i;
  }
}

void touch_effects(WorldGame& w, shared::Shared& shared, double dt) {
  w.lava_cooldown -= dt;
  for (std::int64_t cx = cell(w.px - 0.3); cx <= cell(w.px + 0.3); ++cx) {
    // The 0.01 keeps the row the player stands on out of the test, so the cells looked at are
    // those the body fills.
    for (std::int64_t cy = cell(w.py - 1.85); cy <= cell(w.py - 0.01); ++cy) {
      const auto x = static_cast<std::int32_t>(cx);
      const auto y = static_cast<std::int32_t>(cy);
      switch (w.area().block_at(x, y)) {
        case 15:
          w.set_block(w.level, x, y, 0);
          play(shared, "rune", 1, 1);
          particles_at(w, shared, Colour::web("#C9A8FF", 1), 18, x + 0.5, y + 0.5, 0);
          break;
        // The source is placed one tile behind the player, so hurt pushes the player onward in the
        // direction it faces.
        case 20: w.hurt(shared, 2, w.px - w.facing); break;
        case 21:
          if (w.lava_cooldown <= 0) {
            // Limits the sparks and the calls to hurt to one per 0.45. The damage itself comes no
            // faster than hurt_time allows, 0.8 after the last hit.
            w.lava_cooldown = 0.45;
            w.hurt(shared, 3, w.px - w.facing);
            particles_at(w, shared, Colour::web("#FF8A2E", 1), 6, w.px, w.py, -100);
          }
          break;
        case 41: w.hurt(shared, 1, w.px - w.facing); break;
        default: break;
      }
    }
  }
}

void update_drops(WorldGame& w, shared::Shared& shared, double dt) {
  const bool alive = w.dead_timer <= 0;
  // The drops that stay move down over the gone ones: one pass, however
  // many go in one step.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < w.drops.size(); ++i) {
    Drop& d = w.drops[i];
    d.age += dt;
    // Skipping the step that keeps a drop removes it: after an age of 300 it is gone whether or
    // not anyone is near.
    if (d.age > 300) continue;
    const Level level = parse_dungeon_key(d.level).value_or(Level::world());
    const bool here = level == w.level;
    d.delay -= dt;
    const double ox = w.px - d.x;
    const double oy = w.py - 0.8 - d.y;
    // Within 3.2 tiles a drop flies to the player in place of falling. The delay has to run out
    // first.
    if (here && alive && d.delay <= 0 && fdlibm::hypot(ox, oy) < 3.2) {
      const double dist = std::max(fdlibm::hypot(ox, oy), 0.2);
      d.vx += ox / dist * 40 * dt;
      d.vy += oy / dist * 40 * dt;
    } else {
      d.vy = std::min(d.vy + 30 * dt, 16.0);
      d.vx *= fdlibm::pow(0.05, dt);
    }
    // Each drop moves through the blocks of its own area, which need not be the one the player is
    // in.
    const Area& area = w.level_area_mut(level);
    const double nx = d.x + d.vx * dt;
    if (solid(area.block_at(cell(nx), cell(d.y)))) {
      d.vx = 0;
    } else {
      d.x = nx;
    }
    const double ny = d.y + d.vy * dt;
    // A drop's position is 0.25 above its lower edge, so on a floor at row 10 it rests at 9.75.
    // Sideways and downward moves are tested apart, which lets it slide along the ground.
    if (solid(area.block_at(cell(d.x), cell(ny + 0.25)))) {
      d.y = std::floor(ny + 0.25) - 0.25;
      d.vy = 0;
      d.vx *= 0.8;
    } else {
      d.y = ny;
    }
    const bool near = fdlibm::hypot(w.px - d.x, w.py - 0.8 - d.y) < 0.9;
    // Taken whole or not at all: with room for 5, a drop of 8 stays where it is.
    if (here && alive && d.delay <= 0 && near && room_for(w, d.item) >= d.count) {
      const Drop taken = std::move(d);
      w.pick_up(shared, taken.item, static_cast<std::int32_t>(taken.count));
      // Tells the party by the drop's shared id that it is taken.
      if (w.link && (w.in_party_world || w.link->is_host())) w.link->send(party::took_message(taken.party_id));
      continue;
    }
    if (kept != i) w.drops[kept] = std::move(w.drops[i]);
    ++kept;
  }
  w.drops.erase(w.drops.begin() + static_cast<std::ptrdiff_t>(kept), w.drops.end());
}

void sky_tint(WorldGame& w, shared::Shared& shared, double dt) {
  const Weights k = weights(world::biome_value(w.overworld.seed, w.cam_x));
  const Colour frost = Colour::web("#3E7AA6", 1);
  const Colour ash = Colour::web("#C8641E", 1);
  const Colour& forest = shared.palette.tone3;
  const auto mix = [&](float Colour::*channel) {
    return std::clamp(k.frost * (frost.*channel) + k.ash * (ash.*channel) + k.forest * (forest.*channel), 0.0, 1.0);
  };
  const std::array<float, 4> target = {static_cast<float>(mix(&Colour::red)), static_cast<float>(mix(&Colour::green)),
                                       static_cast<float>(mix(&Colour::blue)), 1.0F};
  // The first call takes the target color as it is; later ones fade toward it.
  if (!w.tint) {
    w.tint = target;
  } else {
    const auto step = static_cast<float>(std::min(1.5 * dt, 1.0));
    for (std::size_t c = 0; c < 4; ++c) (*w.tint)[c] += step * (target[c] - (*w.tint)[c]);
  }
  const Colour& tone = shared.palette.tone1;
  const std::array<float, 4>& t = *w.tint;
  // Repainting the hills and dropping the sky gradient waits until the three channels together
  // differ by at least 0.012, so a fade does not cause that work on each frame.
  if (std::abs(t[0] - tone.red) + std::abs(t[1] - tone.green) + std::abs(t[2] - tone.blue) >= 0.012F) {
    shared.palette.tone1 = {t[0], t[1], t[2], t[3]};
    shared::recolor_hills(shared.palette);
    shared.palette.sky_gradient.reset();
  }
  shared.palette.tree_density = 0.15 * k.ash + 0.8 * k.frost + k.forest;
}

// The mote kinds and their rate per second where the camera is.
struct MoteTable {
  // Only the first `count` entries are drawn from, and a repeated kind is more likely: {6, 5, 5}
  // gives kind 5 two times in three.
  std::array<std::uint32_t, 4> kinds;
  std::int32_t count;
  double rate;
};

MoteTable mote_table(const WorldGame& w) {
  if (w.level.dungeon) {
    switch (w.dungeon(*w.level.dungeon).theme) {
      case 0: return {{6, 5, 5}, 3, 14};
      case 1: return {{7, 3, 5}, 3, 14};
      default: return {{8, 8, 5}, 3, 14};
    }
  }
  const std::int32_t c = cell(w.cam_x);
  const std::int64_t n = world::surface_height(w.overworld, c);
  // Down to 7 rows below the surface the climate decides the motes; deeper than that the depth
  // does, with a second kind from 51 rows on.
  if (w.cam_y <= static_cast<double>(n) + 7) {
    switch (world::biome_at(w.overworld.seed, c)) {
      case 0: return {{0, 1, 1}, 3, 14};
      case 1: return {{2, 2, 2, 3}, 4, 14};
      default: return {{4}, 1, 34};
    }
  }
  if (dori::java::to_long(w.cam_y - static_cast<double>(n)) < 51) return {{5}, 1, 9};
  return {{5, 3}, 2, 9};
}

void update_ambient(WorldGame& w, double dt) {
  const double tile = std::max(w.tile_px, 1.0);
  const double hw = w.view_w / tile / 2 + 2;
  const double hh = w.view_h / tile / 2 + 2;
  const MoteTable table = mote_table(w);
  // Fractions of a mote build up between frames: a rate of 14 with dt = 0.05 adds 0.7, so some
  // frames make one and others none.
  w.ambient_acc += table.rate * dt;
  while (w.ambient_acc > 1 && w.ambient.size() < kMostMotes) {
    w.ambient_acc -= 1;
    AmbientParticle m;
    m.kind = table.kinds[static_cast<std::size_t>(w.rng.next_int_bounded(table.count))];
    // These six values are drawn for each mote whatever its kind makes of them.
    const double rx = w.rng.next_double();
    const double ry = w.rng.next_double();
    const double rphase = w.rng.next_double();
    const double rlife = w.rng.next_double();
    const double a = w.rng.next_double();
    const double b = w.rng.next_double();
    m.x = w.cam_x + (2 * rx - 1) * hw;
    // hh reaches two tiles past the view. Kinds 1 and 4 start just above the screen and sink,
    // kinds 3 and 6 upward start near the bottom and rise, and the others start at any height.
    if (m.kind == 1 || m.kind == 4) {
      m.y = w.cam_y - hh + 2 * ry;
    } else if (m.kind == 3 || m.kind >= 6) {
      m.y = w.cam_y + hh - 3 * ry;
    } else {
      m.y = w.cam_y + (2 * ry - 1) * hh;
    }
    m.phase = 10 * rphase;
    m.life = m.kind == 0 ? 5 + 4 * rlife : m.kind == 7 ? 1.2 + rlife : 6 + 6 * rlife;
    m.full_life = m.life;
    switch (m.kind) {
      case 1: m.vx = -0.6 - b; m.vy = 0.8 * a + 1.0; break;
      case 2: m.vx = -2.5 - 2.5 * a; m.vy = (b - 0.5) * 0.4; break;
      case 3:
      case 6:
      case 8: m.vx = (b - 0.5) * 0.6; m.vy = -0.9 * a - 0.5; break;
      case 4: m.vx = -0.8 - 0.6 * b; m.vy = 1.2 * a + 1.6; break;
      case 7: m.vx = (b - 0.5) * 2; m.vy = -3 - 3 * a; break;
      default: m.vx = (a - 0.5) * 0.3; m.vy = (b - 0.5) * 0.3; break;
    }
    w.ambient.push_back(m);
  }
  std::erase_if(w.ambient, [&](AmbientParticle& m) { return !update_critter(dt, w, hw, hh, m); });
}

void follow_camera(WorldGame& w, const shared::Shared& shared, double dt) {
  // In active play the camera looks ahead in the direction faced and of movement. Otherwise its
  // center lies 0.235 of the view's width to the left of the player, which puts the player right
  // of the middle.
  const double tx = shared.active ? w.px + w.facing * 1.2 + w.vx * 0.15 : w.px - 0.235 * w.view_w / std::max(w.tile_px, 1.0);
  const double ty = w.py - 1.6;
  if (!w.camera_placed) {
    w.cam_x = tx;
    w.cam_y = ty;
    w.camera_placed = true;
  }
  // The exponential gives the same glide at any frame rate. The vertical rate is lower, so jumps
  // move the view more softly than walking does.
  w.cam_x += (1 - fdlibm::exp(-5 * dt)) * (tx - w.cam_x);
  w.cam_y += (1 - fdlibm::exp(-4 * dt)) * (ty - w.cam_y);
  clamp_camera(w);
  // In a dungeon the overworld's chunks are trimmed around the way back, since cam_x is then a
  // place in the dungeon.
  const double r = w.level.dungeon ? w.rx : w.cam_x;
  w.overworld.trim_chunks(static_cast<std::int32_t>(world::floor_div(cell(r), world::kChunkWidth)));
}

}  // namespace
}  // namespace steps

void WorldGame::hurt(shared::Shared& shared, std::int32_t amount, double from_x) {
  // Covers both the time after a hit and the time being dead, so callers may ask on each tick
  // without checking first.
  if (amount < 1 || hurt_time > 0 || dead_timer > 0) return;
  const double defence = armor > 0 ? items::item(static_cast<std::uint32_t>(armor)).defense : 0;
  // Each point of defense takes off 6 percent: 3 damage against a defense of 5 is 2.1, rounded to
  // 2. A hit that gets through costs at least 1.
  const auto damage = static_cast<std::int32_t>(std::max(shared::round_half_up(amount * (1 - 0.06 * defence)), 1.0));
  health -= damage;
  hurt_time = 0.8;
  since_hurt = 0;
  // Pushes away from the source; a source at exactly the player's x gives no sideways speed.
  vx = px > from_x ? speeds::kKnockBack : px < from_x ? -speeds::kKnockBack : 0.0;
  vy = -6;
  grounded = false;
  steps::play(shared, "hurt", 1, 1);
  shared.shake = std::max(shared.shake, 6.0);
  shared.flash_color = steps::rgba(215 / 255.0, 38 / 255.0, 45 / 255.0, 0.35);
  shared.flash = 1;
  if (health <= 0) {
    health = 0;
    // Starts the wait that tick counts down before it calls respawn.
    dead_timer = 2.4;
    steps::play(shared, "death", 1, 1);
    steps::particles_at(*this, shared, shared::Colour::web("#D7262D", 1), 24, px, py - 1, 300);
  }
}

void WorldGame::on_world_key(shared::Shared& shared, std::uint8_t key, std::uint8_t digit, bool pressed) {
  switch (key) {
    case 0:
    case 13: key_left = pressed; break;
    case 3:
    case 14: key_right = pressed; break;
    case 8:
    case 12: key_down = pressed; break;
    case 9:
    case 11:
    case 15:
      // Armed when the key goes down, not while it is held, so repeated press events do not make
      // the player jump again and again.
      if (pressed && !key_jump) jump_buffer = 0.13;
      key_jump = pressed;
      break;
    case 20:
      if (pressed && digit >= 1 && digit <= 9) {
        // Digits 1 to 9 select slots 0 to 8.
        selected = digit - 1U;
        slot_label_time = 2.2;
        steps::play(shared, "click", 0.5F, 1.2);
      }
      break;
    default: break;
  }
  if (pressed) pose_target = 0;
}

// False means the mote is to be removed: its life is over, it is too far from the player, or it
// has drifted into a solid block.
bool update_critter(double dt, const WorldGame& world, double reach_x, double reach_y, AmbientParticle& m) {
  m.life -= dt;
  m.phase += dt;
  static constexpr std::array<double, 5> kSway = {0.8, 1.4, 0.2, 0.2, 0.5};
  const double sway = m.kind < kSway.size() ? kSway[m.kind] : 0.2;
  m.x += (fdlibm::sin(2.1 * m.phase) * sway + m.vx) * dt;
  const double bob = m.kind == 0 ? fdlibm::cos(1.7 * m.phase) * 0.6 : 0;
  m.y += (m.vy + bob) * dt;
  if (m.life <= 0 || std::abs(m.x - world.px) > reach_x + 6) return false;
  const bool near = std::abs(m.y - world.py) <= reach_y + 6;
  // Kinds 0 and 7 may pass through blocks. A mote too far up or down is dropped here before the
  // area is read at its place.
  if (m.kind == 0 || m.kind == 7 || !near) return near;
  return !steps::solid(world.area().block_at(cell(m.x), cell(m.y)));
}

// Party messages come first so that the frame works on the state they bring. Then come the player,
// the liquids and the simulations, and after those the damage from mobs, projectiles and blocks at
// their new places. The camera follows last, once the player's position is final.
bool WorldGame::tick(shared::Shared& shared, double dt) {
  play_time += dt;
  banner_time -= dt;
  clock += dt;
  party::poll(*this, shared, dt);
  swift_time -= dt;
  strength_time -= dt;
  use_cooldown -= dt;
  push_cooldown -= dt;
  crate_timer -= dt;
  if (level.dungeon) steps::fall_crates(*this, shared);
  attack_cooldown -= dt;
  hurt_time -= dt;
  since_hurt += dt;
  regen_timer += dt;
  if (dead_timer <= 0) {
    steps::move_player(*this, shared, dt);
    act(shared, dt);
  } else {
    dead_timer -= dt;
    // Reached once, on the frame where the wait runs out; from the next frame on the player moves
    // again.
    if (dead_timer <= 0) {
      respawn();
      camera_placed = false;
    }
  }
  steps::step_liquids(*this, dt);
  if (steps::step_simulations(*this, shared, dt)) return true;
  // Checked again because a fall or another hit earlier in this same frame may have killed the
  // player.
  if (dead_timer <= 0) {
    steps::contact_damage(*this, shared);
    steps::projectile_hits(*this, shared, dt);
    steps::touch_effects(*this, shared, dt);
  }
  steps::update_drops(*this, shared, dt);
  if (!level.dungeon) steps::sky_tint(*this, shared, dt);
  steps::update_ambient(*this, dt);
  slot_label_time -= dt;
  for (Popup& p : popups) p.age += dt;
  std::erase_if(popups, [](const Popup& p) { return p.age > 1.4; });
  for (auto it = rumours.begin(); it != rumours.end();) {
    it->second.second -= dt;
    it = it->second.second <= 0 ? rumours.erase(it) : std::next(it);
  }
  // Other players glide toward their last reported position. apply_state moves the shown place at
  // once when the gap is over 6 tiles.
  const double ease = 1 - fdlibm::exp(-12 * dt);
  for (const auto entry : players.iter()) {
    RemotePlayer& p = entry.value;
    p.shown_x += ease * (p.x - p.shown_x);
    p.shown_y += ease * (p.y - p.shown_y);
    p.hand_anim = std::min(p.hand_anim + dt / 0.26, 1.0);
    p.hit_flash -= dt;
  }
  steps::follow_camera(*this, shared, dt);
  autosave_timer += dt;
  if (autosave_timer > 45) {
    autosave_timer = 0;
    // Asks for a save shortly afterwards instead of writing one in the middle of the frame.
    shared.save_in = 0.5;
  }
  return false;
}

}  // namespace dori_world::world_game

namespace dori_world::audio {

std::string music_for_area(world_game::WorldGame& w) {
  if (w.level.dungeon) {
    const std::uint8_t k = *w.level.dungeon;
    const dungeon::Dungeon& d = w.ensure_dungeon(k);
    const auto sim = w.sims.find(w.level.key());
    const bool fight = sim != w.sims.end() && sim->second.boss_active != 0;
    // The boss music needs both an active boss and the player inside the arena, so it stops on
    // leaving even if the fight goes on.
    if (fight && w.px >= d.arena_x0 && w.px <= d.arena_x1 + 1 && w.py >= d.arena_y0 && w.py <= d.arena_y1 + 1.5) {
      return "boss" + std::to_string(k);
    }
    static constexpr std::array<std::string_view, 3> kThemes = {"crypt", "foundry", "spire"};
    return std::string(kThemes[std::min<std::size_t>(d.theme, 2)]);
  }
  if (w.cam_y > static_cast<double>(world::surface_height(w.overworld, world_game::cell(w.cam_x))) + 7) return "cave";
  const world_game::steps::Weights k = world_game::steps::weights(world::biome_value(w.overworld.seed, w.px));
  // Where no climate weight passes 0.6 the last theme is kept, so walking back and forth across a
  // border does not switch the music each time. At most one weight can pass, as they add up to 1.
  if (k.ash > 0.6) {
    w.last_biome_theme = "ash";
  } else if (k.frost > 0.6) {
    w.last_biome_theme = "frost";
  } else if (k.forest > 0.6) {
    w.last_biome_theme = "forest";
  }
  return std::string(w.last_biome_theme);
}

}  // namespace dori_world::audio
