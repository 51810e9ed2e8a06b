// One frame of an area: the projectiles, the guest's smoothing, the
// dungeon traps, crumbling stone, the brazier reset and the sealed door,
// the overworld's spawning and its villages and camps, and the mob loop
// with the behaviours of the ordinary movement classes.

#include <algorithm>
#include <cmath>

#include "context.hpp"
#include "dori/java_cast.hpp"
#include "dori/world/fdlibm.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/world/overworld.hpp"

namespace dori_world::sim {
namespace detail {

using world_game::cell;

bool Frame::solid(std::int32_t x, std::int32_t y) const { return items::item(world.block_at(sim.level, x, y)).solid; }

bool Frame::solid_at(double x, double y) const { return solid(cell(x), cell(y)); }

void Frame::shake_near(double x, double n) {
  // Takes the larger value, so a weak shake doesn't cut a strong one short.
  if (std::abs(x - world.px) < 30) shared.shake = std::max(shared.shake, n);
}

void Frame::fire(std::uint32_t kind, std::int32_t damage, double x, double y, double vx, double vy, double gravity,
                 double ttl, bool homing) {
  Projectile p;
  p.x = x;
  p.y = y;
  p.vx = vx;
  p.vy = vy;
  p.gravity = gravity;
  p.ttl = ttl;
  p.kind = kind;
  p.damage = damage;
  p.hostile = true;
  p.homing = homing;
  add_projectile(sim, world, p);
}

// Counts the list as it stands now, so minions added earlier in the same frame are included.
std::size_t Frame::count(std::uint32_t kind) const {
  return static_cast<std::size_t>(std::count_if(sim.mobs.begin(), sim.mobs.end(), [kind](const Mob& m) { return m.kind == kind; }));
}

const Player& nearest(const std::vector<Player>& players, double x, double y, double& distance) {
  const Player* best = &players.front();
  distance = fdlibm::hypot(best->x - x, best->y - y);
  for (const Player& p : players) {
    const double d = fdlibm::hypot(p.x - x, p.y - y);
    if (d < distance) {
      distance = d;
      best = &p;
    }
  }
  return *best;
}

double sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Relies on state_time having already been advanced by dt. With t = 0.6 and dt = 0.017, a clock of
// 0.605 came from 0.588 and passes; the next frame, 0.622 from 0.605, doesn't. A long frame that
// jumps over several marks passes for each, so none is lost.
bool crossing(const Mob& mob, double t, double dt) { return mob.state_time >= t && mob.state_time - dt < t; }

void add_minion(Frame& f, std::uint32_t kind, std::int32_t health, double x, double y) {
  Mob m(f.sim.next_id++, kind, x, y);
  m.health = health;
  m.max_health = health;
  f.sim.push_mob(m);
}

}  // namespace detail

namespace {

using detail::Frame;
using detail::sign;
using world_game::cell;

constexpr std::uint32_t kAir = 0;
constexpr std::uint32_t kSealedDoor = 22;
constexpr std::uint32_t kCrumblingStone = 29;
constexpr std::uint32_t kBrazier = 44;

bool cannot_be_hurt(std::uint32_t kind) { return kind == 11 || kind == 12; }

// Moves every projectile and removes those that run out of time, meet a tile or hit a mob. Without
// authority the movement and tile tests still run, but mobs are not hurt.
void step_projectiles(Frame& f, bool authoritative, double dt) {
  std::vector<Projectile>& list = f.sim.projectiles;
  for (std::size_t i = 0; i < list.size();) {
    Projectile p = list[i];
    p.age += dt;
    p.ttl -= dt;
    p.vy += p.gravity * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    bool spent = p.ttl <= 0;
    if (!spent) {
      bool tile = false;
      switch (p.kind) {
        // Ignores tiles for the first 0.3 seconds, so an orb can leave a spot inside or against a
        // wall.
        case 2: tile = p.age > 0.3 && f.solid_at(p.x, p.y); break;
        // A wave runs along the floor, so it looks 0.4 tiles ahead and half a tile up; testing its
        // own point could find the floor and end it.
        case 4: tile = f.solid_at(p.x + 0.4 * sign(p.vx), p.y - 0.5); break;
        case 6: break;
        default: tile = f.solid_at(p.x, p.y); break;
      }
      if (tile && p.kind == 1) f.burst(0xFFFF8A2E, 8, p.x, p.y);
      spent = tile;
    }
    list[i] = p;
    if (!spent && !p.hostile && authoritative) {
      for (const Mob& m : f.sim.mobs) {
        if (cannot_be_hurt(m.kind)) continue;
        const MobStats s = mob_stats(m.kind);
        // width works as a half width: 45 accepts 0.65 tiles to either side of the centre. m.y is
        // the mob's feet, so the box reaches up from there by its height.
        if (!(std::abs(m.x - p.x) < s.width / 100.0 + 0.2 && m.y - s.height / 100.0 < p.y && p.y < m.y + 0.1)) continue;
        const double direction = p.vx > 0 ? 1 : p.vx < 0 ? -1 : p.vx;
        // This may erase from the list being walked, so the loop has to end straight after it.
        damage_mob(f.sim, f.world, f.shared, m.id, p.damage, direction);
        spent = true;
        break;
      }
    }
    if (spent) {
      // The next projectile slides into this index, so i stays.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Pulls mobs toward their synced positions when this side doesn't run the simulation. The
// exponential makes the pull independent of the frame rate: at 60 frames a second about 18% of the
// gap closes per frame.
void smooth(Sim& sim, double dt) {
  const double k = 1 - fdlibm::exp(-12 * dt);
  for (Mob& m : sim.mobs) {
    // Worked out from the gap before x moves. It doesn't move the mob here; it keeps vx in line
    // with the direction of travel. The lower limit on dt avoids a division by zero.
    m.vx = (m.sync_x - m.x) / std::max(dt, 0.001) * 0.2;
    m.x += k * (m.sync_x - m.x);
    m.y += k * (m.sync_y - m.y);
    m.hurt_timer -= dt;
    m.age += dt;
    m.telegraph -= dt;
  }
}

void fire_traps(Frame& f, const std::vector<Player>& players) {
  const dungeon::Dungeon& d = f.dungeon();
  for (std::size_t i = 0; i < d.traps.size(); ++i) {
    const dungeon::Trap trap = d.traps[i];
    // Each trap runs 0.37 seconds ahead of the one before it, so neighbours in the list don't fire
    // together. The cycle lasts 2.4 seconds.
    const double p = std::fmod(static_cast<double>(i) * 0.37 + f.sim.trap_clock, 2.4);
    // Accepts a slice of the cycle one sixtieth of a second wide, so at that step length a trap
    // fires once per cycle.
    if (!(p > 0.02 && p - 1.0 / 60 <= 0.02)) continue;
    double distance = 0;
    const Player& target = detail::nearest(players, trap.x, trap.y, distance);
    if (distance > 15) continue;
    // 0.7 from the tile's centre lies outside the trap's own tile when dir or floor is 1 or -1; a
    // shot starting inside it would be stopped by the trap itself.
    const double ox = trap.x + 0.5 + 0.7 * trap.dir;
    const double oy = trap.y + 0.5 + 0.7 * trap.floor;
    switch (d.theme) {
      case 0:
        f.fire(0, 2, ox, oy, 12.0 * trap.dir, 0, 0, 4);
        f.sound("bow", ox, oy);
        break;
      case 1:
        // Launched upward at 13 against gravity 16, it climbs about 5.3 tiles before falling back.
        f.fire(1, 2, ox, oy, (f.r() - 0.5) * 2, -13, 16, 4);
        f.sound("fire", ox, oy);
        break;
      default: {
        const double ax = target.x - ox;
        const double ay = target.y - 1 - oy;
        const double n = std::max(fdlibm::hypot(ax, ay), 0.1);
        f.fire(2, 2, ox, oy, 4 * ax / n, 4 * ay / n, 0, 6, true);
        f.sound("orb", ox, oy);
        break;
      }
    }
  }
}

// An entry lives through two stages: 0.55 seconds of warning after a player steps on the stone,
// then 4 seconds as air before the stone returns. It stays listed for both.
void crumble(Frame& f, const std::vector<Player>& players, double dt) {
  std::vector<Crumble>& list = f.sim.crumbles;
  for (const Player& p : players) {
    const std::int32_t cx = cell(p.x);
    // The small offset reaches the cell under the feet: a player standing at 9.999 is tested at
    // row 10.
    const std::int32_t cy = cell(p.y + 0.05);
    if (f.world.block_at(f.sim.level, cx, cy) != kCrumblingStone) continue;
    // One entry per cell, so standing still or a second player doesn't restart the timer.
    if (std::any_of(list.begin(), list.end(), [&](const Crumble& c) { return c.x == cx && c.y == cy; })) continue;
    list.push_back({static_cast<double>(cx), static_cast<double>(cy), 0.55, 0});
    f.sound("crumble", cx + 0.5, cy + 0.5);
  }
  for (std::size_t i = 0; i < list.size();) {
    Crumble& c = list[i];
    c.timer -= dt;
    if (c.timer > 0) {
      ++i;
      continue;
    }
    const std::int32_t x = cell(c.x);
    const std::int32_t y = cell(c.y);
    if (c.broken == 0) {
      c.timer = 4;
      c.broken = 1;
      f.world.set_block(f.sim.level, x, y, kAir);
      f.burst(0xFF57515C, 8, x + 0.5, y + 0.5);
      ++i;
    } else {
      // c is invalid after this erase; x and y were copied out above for the call that follows.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      f.world.set_block(f.sim.level, x, y, kCrumblingStone);
    }
  }
}

// Two separate jobs: a half-solved puzzle of dungeon kind 4 is reset after a while, and a finished
// puzzle of any kind opens the door. Once the door is open, sealed is false and both stop.
void puzzle_and_door(Frame& f) {
  const dungeon::Dungeon& d = f.dungeon();
  // Looks at the first door cell alone, which stands for the rest because they are replaced
  // together.
  const auto sealed = [&] {
    if (d.door_cells.empty()) return false;
    const dungeon::DoorCell& first = d.door_cells.front();
    return d.inside(first.x, first.y) && d.get(first.x, first.y) == kSealedDoor;
  };
  const std::int32_t total = static_cast<std::int32_t>(d.puzzle_cells.size());
  if (d.kind == 4 && sealed()) {
    const std::int32_t progress = d.puzzle_progress();
    if (progress > 0 && progress < total) {
      // Counts calls at a sixtieth of a second each, so the 35 seconds are about 2100 calls. No
      // progress at all, or a full solution, sets it back to zero.
      f.sim.puzzle_timer += 1.0 / 60;
      if (f.sim.puzzle_timer > 35) {
        f.sim.puzzle_timer = 0;
        // Walks a copy, so the loop stays valid whatever set_block does to the dungeon. The doors
        // below are handled the same way.
        const std::vector<dungeon::Cell> cells = d.puzzle_cells;
        for (const dungeon::Cell& c : cells) {
          f.world.set_block(f.sim.level, c.x, c.y, kBrazier);
          f.burst(0xFF57515C, 8, c.x + 0.5, c.y + 0.3);
        }
        f.sound("rune_wrong", cells.front().x, cells.front().y);
      }
    } else {
      f.sim.puzzle_timer = 0;
    }
  }
  // Without the test for an empty list, a dungeon with no puzzle would count as solved, 0 of 0,
  // and open its door.
  if (d.puzzle_cells.empty() || d.puzzle_progress() != total || !sealed()) return;
  const std::vector<dungeon::DoorCell> doors = d.door_cells;
  for (const dungeon::DoorCell& c : doors) {
    // Each door cell carries the block to put in its place in state.
    f.world.set_block(f.sim.level, c.x, c.y, static_cast<std::uint32_t>(c.state));
    f.burst(0xFF8A1218, 6, c.x + 0.5, c.y + 0.5);
  }
  f.sound("unseal", doors.front().x, doors.front().y);
  f.shake_near(doors.front().x, 8);
}

// The column of a spawn try: a side, then 15 to 25 tiles that way.
std::int32_t try_column(Frame& f, double px0) {
  const bool right = f.sim.rng.next_boolean();
  const double d = 15 + 10 * f.r();
  return cell(right ? px0 + d : px0 - d);
}

// Makes up to 14 tries and adds at most one mob. Rows grow downward, so a larger cy is deeper; the
// spot must be more than 4 rows below the surface with two air cells above one another.
void spawn_in_cave(Frame& f, double px0, double py0, std::int32_t depth) {
  const world::Overworld& o = f.world.overworld;
  for (int attempt = 0; attempt < 14; ++attempt) {
    const std::int32_t cx = try_column(f, px0);
    const std::int32_t cy = cell(py0 - 6 + 10 * f.r());
    if (o.block_at(cx, cy) != kAir || o.block_at(cx, cy - 1) != kAir) continue;
    if (!(cy > world::surface_height(o, cx) + 4)) continue;
    const bool floor = f.solid(cx, cy + 1);
    // The draw happens only with depth and floor right, so reordering these tests would change the
    // random sequence. The count tests allow no trader while a kind 11 or 12 is in the area.
    if (depth > 10 && floor && f.r() < 0.07 && f.world.has_pickaxe() && f.count(11) == 0 && f.count(12) == 0) {
      Mob trader(f.sim.next_id++, 11, cx + 0.5, cy + 1 - 0.001);
      // mob_loop counts this down and removes the trader after two minutes.
      trader.lifetime = 120;
      f.sim.push_mob(trader);
      f.world.say("You hear someone humming in the dark...");
      return;
    }
    std::uint32_t kind = 1;
    double y = cy + 1 - 0.001;
    const auto& cleared = o.cleared;
    // With no ground underneath, the choice is limited to kinds 1 and 8, which both fly.
    if (!floor) {
      kind = cleared[2] && f.r() < 0.25 ? 8 : 1;
      y = cy + 0.8;
    } else {
      // A single draw runs down the list, so a test that fails on depth passes its share to the
      // next. At depth 45 with all three cleared: 25% kind 7, 15% kind 9, 10% kind 5, 15% kind 0
      // and 35% kind 1.
      const double r = f.r();
      if (depth > 40 && cleared[2] && r < 0.25) {
        kind = 7;
      } else if (depth > 30 && cleared[1] && r < 0.4) {
        kind = 9;
      } else if (cleared[0] && r < 0.5) {
        kind = 5;
      } else if (r < 0.65) {
        kind = 0;
      }
    }
    f.sim.push_mob(Mob(f.sim.next_id++, kind, cx + 0.5, y));
    return;
  }
}

void spawn_on_surface(Frame& f, double px0, double py0) {
  const world::Overworld& o = f.world.overworld;
  for (int attempt = 0; attempt < 14; ++attempt) {
    const std::int32_t cx = try_column(f, px0);
    // Stays at 127 when the column has no solid block; otherwise the scan from the top leaves the
    // first solid row.
    std::int32_t cy = 127;
    for (std::int32_t y = 1; y <= 126; ++y) {
      if (f.solid(cx, y)) {
        cy = y;
        break;
      }
    }
    // Skips ground more than 14 rows above or below the player, and spots where the cell over the
    // ground is taken.
    if (std::abs(cy - py0) > 14 || o.block_at(cx, cy - 1) != kAir) continue;
    const std::shared_ptr<const world::Feature> structure = world::feature_near(o, cx);
    if (structure && structure->kind == world::kVillage) continue;
    // With all three cleared, kinds 7, 6 and 4 get 20% each and the biome decides the other 40%.
    // With none cleared the biome always decides.
    const double r = f.r();
    std::uint32_t kind = 0;
    if (o.cleared[2] && r < 0.2) {
      kind = 7;
    } else if (o.cleared[1] && r < 0.4) {
      kind = 6;
    } else if (o.cleared[0] && r < 0.6) {
      kind = 4;
    } else {
      switch (world::biome_at(o.seed, cx)) {
        case world::kAsh: kind = 2; break;
        case world::kFrost: kind = 3; break;
        default: kind = 0; break;
      }
    }
    // Flyers start 3 rows up. Walkers stand a hair above the boundary, so their feet don't fall in
    // the ground's own cell.
    const double y = mob_stats(kind).movement == 1 ? cy - 3 : cy - 0.001;
    f.sim.push_mob(Mob(f.sim.next_id++, kind, cx + 0.5, y));
    return;
  }
}

// Tries every 7 to 13 seconds. The timer is set before the tests below, so a refused try also
// waits the full time.
void spawn(Frame& f, const std::vector<Player>& players, double dt) {
  Sim& s = f.sim;
  s.spawn_timer -= dt;
  if (s.spawn_timer > 0) return;
  s.spawn_timer = 7 + 6 * f.r();
  const auto hostile = static_cast<std::size_t>(
      std::count_if(s.mobs.begin(), s.mobs.end(), [](const Mob& m) { return !cannot_be_hurt(m.kind); }));
  // One player alone stops further spawns at two hostile mobs. Camp dwellers count too, as only
  // kinds 11 and 12 are left out.
  if (hostile > players.size()) return;
  if (f.r() < 0.3) return;
  const Player& p = players[static_cast<std::size_t>(s.rng.next_int_bounded(static_cast<std::int32_t>(players.size())))];
  const auto surface = static_cast<double>(world::surface_height(f.world.overworld, cell(p.x)));
  const std::int32_t depth = dori::java::to_int(p.y - surface);
  // More than 6 rows below the surface counts as being in a cave.
  if (p.y > surface + 6) {
    spawn_in_cave(f, p.x, p.y, depth);
  } else {
    spawn_on_surface(f, p.x, p.y);
  }
}

// home_region holds the structure's start, the same key that structures puts in populated.
// mob_loop uses it to release the structure when a settler is removed.
Mob settler(Frame& f, std::uint32_t kind, double x, double y, double home_x, std::int32_t start) {
  Mob m(f.sim.next_id++, kind, x, y);
  m.home_x = home_x;
  m.home_region = start;
  return m;
}

// Seeded from the structure, so the same place draws the same number, positions and facings each
// time it is filled.
void populate(Frame& f, const world::Feature& s) {
  java::Random g(s.java_seed);
  if (s.kind == world::kVillage) {
    // A village without houses has nowhere to put its people.
    if (s.houses.empty()) return;
    const std::size_t n = std::max<std::size_t>(2, s.houses.size());
    for (std::size_t i = 0; i < n; ++i) {
      // Wraps around the houses, so a village with one house gets two people there.
      const auto [hx, hw] = s.houses[i % s.houses.size()];
      const double x = hx + hw / 2 + 0.5;
      Mob m = settler(f, 12, x, s.ground_row - 0.001, x, s.start);
      m.facing = g.next_boolean() ? 1 : -1;
      f.sim.push_mob(m);
    }
    return;
  }
  const std::int32_t count = g.next_int_bounded(3) + 3;
  const double home = s.start + s.width / 2;
  for (std::int32_t j = 0; j < count; ++j) {
    // Every third dweller is an archer: five give four of kind 13 and one of kind 14. One more
    // archer is placed 8 rows above the ground.
    const std::uint32_t kind = j % 3 == 2 ? 14 : 13;
    const double x = s.start + 4 + g.next_double() * (s.width - 8);
    f.sim.push_mob(settler(f, kind, x, s.ground_row - 0.001, home, s.start));
  }
  f.sim.push_mob(settler(f, 14, home, s.ground_row - 8 - 0.001, home, s.start));
}

void structures(Frame& f, const std::vector<Player>& players, double dt) {
  Sim& s = f.sim;
  s.structure_timer -= dt;
  if (s.structure_timer > 0) return;
  s.structure_timer = 1;
  for (const Player& p : players) {
    // floor keeps positions left of zero in the right region, where a plain cast would round
    // toward zero.
    const auto r = static_cast<std::int32_t>(std::floor(p.x / world::kRegionWidth));
    for (const std::int32_t region : {r - 1, r, r + 1}) {
      const std::shared_ptr<const world::Feature> feature = world::feature_of_region(f.world.overworld, region);
      if (!feature || feature->kind == world::kNoFeature) continue;
      if (!(std::abs(feature->start + feature->width / 2 - p.x) < feature->width / 2 + 40)) continue;
      // The insert both tests and marks, so two players near one structure fill it once. It must
      // follow the distance test, or distant places would be marked while still empty.
      if (!s.populated.insert(feature->start).second) continue;
      populate(f, *feature);
    }
  }
}

// The nearest player as a mob sees it.
struct Sight {
  double px;
  double py;
  double dx;
  // Is 1 or -1 even when dx is 0, so a mob straight above or below the player still gets a
  // direction.
  double dir;
  double dist;
  // Speed factor, 1.35 from the second phase on and 1 before it.
  double m;
};

// Steers toward a swaying point above the player. The id shifts the sway, so several flyers on one
// target don't move as one.
void fly(Frame& f, Mob& mob, const Sight& t, double dt) {
  const MobStats st = mob_stats(mob.kind);
  const double id = mob.id;
  const double tx = t.px + fdlibm::sin(mob.age * 1.3 + id) * 2.5;
  const double ty = t.py - 1.8 + fdlibm::sin(mob.age * 2.1 + id) * 1.2 - (mob.kind == 6 ? 2.5 : 0);
  const double s = st.speed / 10.0 * t.m;
  // Gains 9 tiles per second each second toward the point, held within the kind's top speed.
  mob.vx = std::clamp(mob.vx + sign(tx - mob.x) * 9 * dt, -s, s);
  mob.vy = std::clamp(mob.vy + sign(ty - mob.y) * 9 * dt, -0.8 * s, 0.8 * s);
  const double nx = mob.x + mob.vx * dt;
  // The axes are tested one after the other: a blocked one reverses its velocity and leaves the
  // position alone, so the flyer can still slide along a wall.
  if (f.solid(cell(nx), cell(mob.y - 0.2))) {
    mob.vx = -mob.vx;
  } else {
    mob.x = nx;
  }
  const double ny = mob.y + mob.vy * dt;
  if (f.solid(cell(mob.x), cell(ny - 0.2)) || f.solid(cell(mob.x), cell(ny))) {
    mob.vy = -mob.vy;
  } else {
    mob.y = ny;
  }
  mob.attack_timer -= dt;
  if (mob.kind == 1) {
    // Averages 0.3 calls a second while the player is within 10 tiles, whatever the frame rate.
    if (f.r() < 0.3 * dt && t.dist < 10) f.sound("bat", mob.x, mob.y);
  } else if (mob.kind == 8) {
    if (mob.attack_timer <= 0 && t.dist < 12) {
      mob.attack_timer = 3 + f.r();
      const std::size_t i = shoot(f.sim, f.world, f.shared, mob, 2, 2, t.px, t.py, 4.5);
      f.sim.projectiles[i].homing = true;
    }
  } else if (mob.kind == 6) {
    if (mob.attack_timer <= 0 && t.dist < 14) {
      mob.attack_timer = 2.2 + f.r();
      shoot(f.sim, f.world, f.shared, mob, 1, 2, t.px, t.py, 9);
    }
  }
}

// Kind 7 reappears beside the player when the spot is free and has ground.
void teleport(Frame& f, Mob& mob, const Sight& t) {
  // Lands 2.5 tiles from the player on the side the mob is already on: from 10 with the player at
  // 20 it goes to 17.5.
  const double nx = t.px - 2.5 * sign(t.dx);
  const std::int32_t x0 = cell(nx - 0.32);
  // The tiny amount taken off keeps an edge lying exactly on a cell boundary from claiming the
  // next cell.
  const std::int32_t x1 = cell(nx + 0.32 - 0.000001);
  const auto any_solid = [&](double top, double bottom) {
    for (std::int64_t x = x0; x <= x1; ++x) {
      for (std::int64_t y = cell(top); y <= cell(bottom); ++y) {
        if (f.solid(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))) return true;
      }
    }
    return false;
  };
  // The body's box, 0.64 wide and 1.9 tall, must be free, and the same box 0.2 lower must touch
  // something solid. On failure nothing happens, and the caller has already restarted the timer.
  if (any_solid(t.py - 1.9, t.py - 0.000001) || !any_solid(t.py + 0.2 - 1.9, t.py + 0.2 - 0.000001)) return;
  f.burst(0xFF6E3FD0, 12, mob.x, mob.y - 0.95);
  mob.x = nx;
  mob.y = t.py;
  mob.telegraph = 0.35;
  f.sound("teleport", nx, t.py);
  f.burst(0xFFB48CFF, 12, nx, t.py - 0.95);
}

// Walkers that keep their distance and shoot: (near, far, speed, range,
// pause, arrow speed).
struct Archer {
  double near;
  double far;
  double speed;
  double range;
  double pause;
  double arrow;
};

// Picks a wanted speed, then eases vx toward it. Later rules override earlier ones: the distance
// or chase rule comes first, then the way home, then the full stop beyond 30 columns.
void walk(Frame& f, Mob& mob, const Sight& t, double dt) {
  const MobStats st = mob_stats(mob.kind);
  double target = 0;
  if (mob.kind == 5 || mob.kind == 14) {
    const Archer a = mob.kind == 5 ? Archer{5, 9, 2.6, 16, 1.8, 13} : Archer{6, 11, 2.8, 17, 1.6, 15};
    const double ax = std::abs(t.dx);
    // Kind 5 backs off under 5 tiles, closes in beyond 9 and stands still in between.
    if (ax < a.near) {
      target = (mob.x > t.px ? 1 : -1) * a.speed * t.m;
    } else if (ax > a.far) {
      target = a.speed * t.m * t.dir;
    }
    mob.attack_timer -= dt;
    if (ax < a.range && mob.attack_timer <= 0) {
      mob.attack_timer = a.pause + f.r();
      shoot(f.sim, f.world, f.shared, mob, 0, 2, t.px, t.py, a.arrow);
    }
  } else {
    target = t.dir * st.speed / 10.0 * t.m;
  }
  // home_x is NaN for mobs without a home. The others walk back when the player is over 26 columns
  // away, and stop within 2 tiles of it to avoid pacing over the spot.
  if (std::abs(t.dx) > 26 && !std::isnan(mob.home_x)) {
    target = std::abs(mob.home_x - mob.x) > 2 ? sign(mob.home_x - mob.x) * st.speed / 10.0 * t.m : 0;
  }
  if (mob.kind == 7) {
    mob.attack_timer -= dt;
    if (std::abs(t.dx) < 18 && mob.attack_timer <= 0) {
      mob.attack_timer = 4 + 2 * f.r();
      teleport(f, mob, t);
    }
  }
  mob.vx += ((std::abs(t.dx) > 30 ? 0 : target) - mob.vx) * std::min(8 * dt, 1.0);
  // A walker stopped by a step jumps. Clearing blocked keeps one bump from causing a second jump
  // on landing.
  if (mob.on_ground && mob.blocked > 0) {
    mob.vy = -11;
    mob.on_ground = false;
    mob.blocked = 0;
  }
  f.world.mob_move(dt, f.sim.level, mob);
}

void hop(Frame& f, Mob& mob, const Sight& t, double dt) {
  if (mob.on_ground) {
    // Ground friction as a power of dt, so it doesn't depend on the frame rate: half a second
    // leaves about 2% of the speed.
    mob.vx *= fdlibm::pow(0.0005, dt);
    mob.attack_timer -= dt;
    if (mob.attack_timer <= 0) {
      mob.attack_timer = 0.8 + 1.1 * f.r();
      mob.vy = -(8.5 + 3.5 * f.r()) - (mob.kind == 9 ? 1.5 : 0);
      // Hops toward a player within 22 columns, otherwise to a random side.
      const double direction = std::abs(t.dx) < 22 ? t.dir : f.sim.rng.next_boolean() ? 1 : -1;
      mob.vx = direction * (1.4 * f.r() + mob_stats(mob.kind).speed / 10.0 * t.m * 0.8);
      mob.on_ground = false;
      f.sound("hop", mob.x, mob.y);
    }
  }
  f.world.mob_move(dt, f.sim.level, mob);
}

// Borrows two fields: state is 1 for walking and 0 for resting, and state_time holds the column to
// walk to, not a time.
void wander(Frame& f, Mob& mob, const Sight& t, double dt) {
  if (t.dist < 3.5) {
    mob.vx += (0 - mob.vx) * std::min(10 * dt, 1.0);
  } else {
    mob.attack_timer -= dt;
    if (mob.attack_timer <= 0) {
      const double r1 = f.r();
      const double r2 = f.r();
      mob.attack_timer = 2 + 4 * r1;
      // Picks a column within 9 tiles of home, or of the current position when there is no home.
      mob.state_time = (std::isnan(mob.home_x) ? mob.x : mob.home_x) + (r2 - 0.5) * 18;
      mob.state = f.r() >= 0.35 ? 1 : 0;
    }
    double target = 0;
    // The half tile of tolerance keeps the mob from trembling around its goal.
    if (mob.state == 1 && std::abs(mob.state_time - mob.x) > 0.5) target = sign(mob.state_time - mob.x) * 1.4 * t.m;
    mob.vx += (target - mob.vx) * std::min(6 * dt, 1.0);
    if (mob.state == 1 && std::abs(mob.vx) > 0.1) mob.facing = mob.vx > 0 ? 1 : -1;
  }
  if (mob.on_ground && mob.blocked > 0) {
    mob.vy = -10;
    mob.on_ground = false;
    mob.blocked = 0;
  }
  f.world.mob_move(dt, f.sim.level, mob);
}

void behave(Frame& f, Mob& mob, const Player& target, const Sight& t, double dt) {
  switch (mob_stats(mob.kind).movement) {
    case 0: hop(f, mob, t, dt); break;
    case 1: fly(f, mob, t, dt); break;
    case 2: walk(f, mob, t, dt); break;
    case 3:
      mob.vx = 0;
      f.world.mob_move(dt, f.sim.level, mob);
      break;
    case 4: detail::update_boss(f, mob, target, dt); break;
    case 5: wander(f, mob, t, dt); break;
    // Bobs around sync_y, which keeps the spawn height, so the motion doesn't drift.
    default:
      mob.vx = 0;
      mob.y = mob.sync_y + fdlibm::sin(mob.id + mob.age * 1.8) * 0.3;
      break;
  }
}

// Returns true when the list was changed from elsewhere during the walk, which cuts the frame
// short; false means every mob had its turn.
bool mob_loop(Frame& f, const std::vector<Player>& players, double dt) {
  Sim& s = f.sim;
  std::uint64_t g = s.generation;
  const bool overworld = !s.level.dungeon;
  const std::int32_t height = f.world.level_area(s.level).height();
  std::size_t i = 0;
  while (i < s.mobs.size()) {
    if (s.generation != g) return true;
    // Works on a copy because a behaviour may add mobs and move the list in memory; the copy is
    // stored back afterwards. Mobs added on the way sit at the end and get their turn in the same
    // frame.
    Mob mob = s.mobs[i];
    mob.hurt_timer -= dt;
    mob.age += dt;
    mob.telegraph -= dt;
    mob.lifetime -= dt;
    double dist = 0;
    const Player& target = detail::nearest(players, mob.x, mob.y, dist);
    const double dx = target.x - mob.x;
    const bool homed = !std::isnan(mob.home_x);
    // Ordinary overworld mobs are dropped beyond 56 columns, those with a home beyond 95. In
    // dungeons distance removes nobody.
    const bool far = overworld && std::abs(dx) > (homed ? 95 : 56) && mob.kind <= 19;
    if (far || mob.y > height + 4 || mob.lifetime <= 0) {
      // Releases the structure, so structures can fill it again when a player returns.
      if (homed) s.populated.erase(dori::java::to_int(std::floor(mob.home_region)));
      s.mobs.erase(s.mobs.begin() + static_cast<std::ptrdiff_t>(i));
      ++s.generation;
      // Follows the loop's own erase, so the check above reacts to other changes alone. i stays,
      // as the next mob has moved into its place.
      ++g;
      continue;
    }
    const Sight sight{target.x, target.y, dx, target.x >= mob.x ? 1.0 : -1.0, dist, mob.phase >= 2 ? 1.35 : 1.0};
    behave(f, mob, target, sight, dt);
    s.mobs[i] = mob;
    ++i;
  }
  return false;
}

}  // namespace

bool step(Sim& sim, world_game::WorldGame& world, shared::Shared& shared, const std::vector<Player>& players,
          bool authoritative, double dt) {
  Frame f{sim, world, shared};
  // Runs on both sides. Without authority, smoothing is all that follows.
  step_projectiles(f, authoritative, dt);
  if (!authoritative) {
    smooth(sim, dt);
    return false;
  }
  // Needed before the steps below: nearest reads the first player and spawn picks one at random.
  if (players.empty()) return false;
  sim.trap_clock += dt;
  if (sim.level.dungeon) fire_traps(f, players);
  crumble(f, players, dt);
  if (sim.level.dungeon) {
    puzzle_and_door(f);
    // Comes before the mob loop, so a boss that wakes acts in the same frame.
    detail::start_boss(f, players);
  } else {
    spawn(f, players, dt);
    structures(f, players, dt);
  }
  return mob_loop(f, players, dt);
}

}  // namespace dori_world::sim
