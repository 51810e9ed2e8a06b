// The player's deeds with the pointer: aiming, the bow and melee, mining
// with the held pickaxe, the rotating tablets and the runes, and the right
// button's uses (traders, stations, levers, chests, gates, braziers,
// potions, Heart Crystals, armour and placing blocks); with what breaking
// a tile yields, the traders' offers, dropping items and the placing rule.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "dori/world/audio/audio.hpp"
#include "dori/world/fdlibm.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/sim/step.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world/terrain.hpp"
#include "dori/world/world_game/actions.hpp"
#include "dori/world/world_game/draw.hpp"
#include "dori/world/world_game/party.hpp"

namespace dori_world::world_game {
namespace {

// Tiles and items share one range of ids: a placed item becomes the tile of the same number, and a
// tile can yield itself as an item.
constexpr std::uint32_t kLogItem = 4;
constexpr std::uint32_t kLeaves = 5;
constexpr std::uint32_t kTorch = 11;
constexpr std::uint32_t kTrunk = 14;
constexpr std::uint32_t kPlatform = 19;
constexpr std::uint32_t kLava = 21;
constexpr std::uint32_t kLever = 23;
constexpr std::uint32_t kRune = 25;
constexpr std::uint32_t kLitRune = 26;
constexpr std::uint32_t kChest = 27;
constexpr std::uint32_t kThornstalk = 41;
constexpr std::uint32_t kBrazier = 44;
constexpr std::uint32_t kTablet = 48;
constexpr std::uint32_t kWater = 52;
constexpr std::uint32_t kStick = 64;
constexpr std::uint32_t kArrow = 73;

void sound(shared::Shared& shared, std::string_view name, float volume = 1, double pitch = 1) {
  audio::play_sound(shared.audio, name, volume, pitch);
}

// For a guest, shoot and melee send a message over the link instead of changing the local
// simulation.
bool guest(const WorldGame& w) { return w.link && !w.link->is_host() && w.in_party_world; }

// A particle with the given motion, while the list has room.
void particle(shared::Shared& shared, shared::Colour c, double x, double y, double vx, double vy, double size,
              double life, double gravity) {
  if (shared.particles.size() > shared::kParticleRoom) return;
  shared.particles.push_back({c, x, y, vx, vy, size, life, gravity});
}

void release_all(WorldGame& w) { w.release_held(); }

// Column x's top trunk row: the tree's crown sits on it.
std::int64_t tree_top(const WorldGame& w, std::int64_t x) {
  // The row is recomputed from the seed and column, not stored, so it is known even after the
  // trunk has been cut. With surface row 60 and a hash draw of 0.5 it is 60 - 1 - 4 = 55. Callers
  // must check for themselves that a trunk tile still stands there.
  const std::uint64_t h = static_cast<std::uint64_t>(w.overworld.seed) * world::kGoldenGamma +
                          static_cast<std::uint64_t>(x) * world::kMixMultiplier + 0x81AF155173F23D65ULL;
  return world::surface_height(w.overworld, x) - static_cast<std::int64_t>(std::floor(3 * draw::hash_unit(h))) - 4;
}

}  // namespace

double WorldGame::rand() { return rng.next_double(); }

std::uint32_t WorldGame::block_at(std::int32_t x, std::int32_t y) const { return area().block_at(x, y); }

void WorldGame::consume_slot(std::size_t slot) {
  Slot& s = inventory[std::min<std::size_t>(slot, 35)];
  // The last item clears the id along with the count, so a used-up slot does not keep a stale id.
  if (s.second <= 1) {
    s = {0, 0};
  } else {
    --s.second;
  }
  inventory_changed = true;
}

void WorldGame::float_over_player(std::string_view text) {
  const auto [x, y] = draw::screen_point(*this, px, py - 1.85 - 0.3);
  popup(text, 0, x, y);
}

// The player's box is 0.6 wide and 1.85 tall with its feet at py, and rows grow downwards. The
// comparisons are strict, so a solid block may touch the box: with py = 20, row 20 under the feet
// is allowed and row 19 is refused if the columns overlap. Outside dungeons a block also needs a
// wall behind it or a neighbour on one of its four sides; in a dungeon only the id is checked.
bool WorldGame::can_place(std::int32_t x, std::int32_t y, std::uint32_t id) const {
  if (level.dungeon) return id == kTorch || id == kPlatform;
  if (items::item(id).solid && px + 0.3 > x && x + 1 > px - 0.3 && py > y && y + 1 > py - 1.85) return false;
  if (overworld.wall_at(x, y) != 0) return true;
  return overworld.block_at(x - 1, y) != 0 || overworld.block_at(x + 1, y) != 0 || overworld.block_at(x, y + 1) != 0 ||
         overworld.block_at(x, y - 1) != 0;
}

void WorldGame::spawn_drop(std::string_view level_text, std::uint32_t item, std::int32_t count, double x, double y,
                           double dvx, double dvy, double delay) {
  Drop drop;
  drop.level = level_text;
  drop.party_id = rng.next_long();
  drop.x = x;
  drop.y = y;
  drop.vx = dvx;
  drop.vy = dvy;
  drop.delay = delay;
  drop.item = item;
  drop.count = static_cast<std::uint32_t>(std::max(count, 0));
  // A host announces drops wherever it is, a guest only while in the party world. The message must
  // be built before the drop is moved into the list on the next line.
  if (link && (in_party_world || link->is_host())) link->send(party::drop_message(drop));
  push_dropped(std::move(drop));
}

void WorldGame::throw_stack(shared::Shared& shared, std::uint32_t item, std::int32_t count) {
  const double f = facing;
  // The stack keeps half the player's sideways speed and starts moving upwards: facing right at vx
  // = 4 it leaves at 0.5 * 4 + 6 = 8.
  spawn_drop(level_name(level), item, count, px + 0.4 * f, py - 1.3, 0.5 * vx + 6 * f, -4, 1.2);
  sound(shared, "swing", 0.6F, 1.3);
  hand_anim = 0;
}

void WorldGame::drop_selected(shared::Shared& shared, bool all) {
  Slot& s = inventory[std::min<std::uint64_t>(selected, 35)];
  if (s.second <= 0 || s.first == 0 || dead_timer > 0) return;
  // The id is copied first because s refers to the slot itself, which is zeroed when the stack
  // runs out.
  const std::uint32_t id = s.first;
  const std::int32_t n = all ? s.second : 1;
  s.second -= n;
  if (s.second <= 0) s = {0, 0};
  inventory_changed = true;
  throw_stack(shared, id, n);
}

// Removes one tile, hands over its yield, then brings down what stood on it. The state of the tree
// must be read before the first set_block, because the crown bursts only if the top trunk tile was
// there before and is gone afterwards. That covers both cutting the top tile itself and felling it
// from below.
void WorldGame::break_block(shared::Shared& shared, std::int32_t x, std::int32_t y, std::uint32_t t) {
  const bool overworld_here = !level.dungeon;
  const bool tree = t == kTrunk && overworld_here && world::has_tree(overworld, x);
  const std::int64_t top = tree ? tree_top(*this, x) : 0;
  const bool whole = tree && overworld.block_at(x, static_cast<std::int32_t>(top)) == kTrunk;
  set_block(level, x, y, 0);
  mining_progress = 0;
  sound(shared, "break", 0.8F, 0.9 + 0.2 * rand());
  const shared::Colour colour = shared::unpack(items::item(t).color);
  for (int i = 0; i < 10; ++i) {
    const double ox = rand();
    const double oy = rand();
    const auto [sx, sy] = draw::screen_point(*this, x + ox, y + oy);
    const double pvx = (rand() - 0.5) * 160;
    const double pvy = -rand() * 160;
    particle(shared, colour, sx, sy, pvx, pvy, 3 + rng.next_int_bounded(3), 0.7, 600);
  }
  if (t == kLeaves) {
    if (rand() < 0.12) pick_up(shared, kStick, 1);
  } else {
    const std::int32_t drop = items::item(t).drop;
    // A drop of -1 means the tile yields itself; 0 or another negative value yields nothing.
    const std::int32_t yield = drop == -1 ? static_cast<std::int32_t>(t) : drop;
    if (yield >= 1) pick_up(shared, static_cast<std::uint32_t>(yield), 1);
  }
  if (t == kTrunk && overworld_here) {
    std::int32_t removed = 0;
    // Climbs from the broken tile and stops at the first gap or after nine rows, so the trunk
    // below the cut stays standing. The logs are counted and handed over together; the broken
    // tile's own yield was given above.
    for (std::int32_t up = 1; up <= 9 && overworld.block_at(x, y - up) == kTrunk; ++up) {
      set_block(level, x, y - up, 0);
      ++removed;
    }
    if (removed > 0) pick_up(shared, kLogItem, removed);
  }
  if (t == kThornstalk) {
    const shared::Colour thorn = shared::unpack(items::item(kThornstalk).color);
    std::int32_t removed = 0;
    // Works like the trunk but reads through area(), so it also applies in dungeons, and it climbs
    // up to eleven rows.
    for (std::int32_t up = 1; up <= 11 && area().block_at(x, y - up) == kThornstalk; ++up) {
      set_block(level, x, y - up, 0);
      ++removed;
      for (int i = 0; i < 4; ++i) {
        const double ox = rand();
        const double oy = rand();
        const auto [sx, sy] = draw::screen_point(*this, x + ox, y - up + oy);
        const double pvx = (rand() - 0.5) * 120;
        const double pvy = -rand() * 120;
        particle(shared, thorn, sx, sy, pvx, pvy, 3, 0.6, 500);
      }
    }
    const std::int32_t drop = items::item(kThornstalk).drop;
    const auto yield = static_cast<std::uint32_t>(drop == -1 ? kThornstalk : drop);
    for (std::int32_t i = 0; i < removed; ++i) pick_up(shared, yield, 1);
  }
  if (whole && overworld.block_at(x, static_cast<std::int32_t>(top)) != kTrunk) {
    // Repeats the steps of climate_value and climate_class in terrain.cpp: biome value, jitter
    // scaled by 0.035, then cuts at 0.42 and 0.6. If those numbers change there, they must change
    // here, or falling leaves take the colour of another climate.
    const std::uint64_t hj = static_cast<std::uint64_t>(x) * world::kMixMultiplier +
                             static_cast<std::uint64_t>(overworld.seed) * world::kGoldenGamma - 0x2CE16FC1B803B585ULL;
    const double b = world::biome_value(overworld.seed, static_cast<double>(x)) + (draw::hash_unit(hj) - 0.5) * 0.035;
    const shared::Colour leaf = shared::unpack(b < 0.42 ? 0xAE2E36 : b < 0.6 ? 0x8E7444 : 0x86AFC4);
    for (int i = 0; i < 40; ++i) {
      const double ox = (rand() - 0.5) * 5;
      const double oy = (rand() - 0.5) * 3.5;
      const auto [sx, sy] = draw::screen_point(*this, x + 0.5 + ox, static_cast<double>(top) - 1 - oy);
      const double pvx = (rand() - 0.5) * 120;
      const double pvy = -rand() * 60;
      const double size = 3 + rng.next_int_bounded(3);
      particle(shared, leaf, sx, sy, pvx, pvy, size, 0.9 + 0.6 * rand(), 260);
    }
    if (rand() < 0.6) pick_up(shared, kStick, 1 + rng.next_int_bounded(2));
  }
}

// Lights a rune if it is touched in its turn. rune_order holds, for each cell, how many runes must
// already be lit: with 2, 0, 1, 3 the second cell comes first, then the third, the first and the
// fourth. A wrong touch in a dungeon of kind 1 puts the runes out again, while touching a lit rune
// does nothing.
void WorldGame::touch_rune(shared::Shared& shared, std::int32_t x, std::int32_t y) {
  if (!level.dungeon) return;
  dungeon::Dungeon& d = ensure_dungeon(*level.dungeon);
  if (d.get(x, y) == kLitRune) return;
  std::int32_t lit = 0;
  std::int32_t place = -1;
  for (std::size_t k = 0; k < d.puzzle_cells.size() && k < 4; ++k) {
    const auto [rx_, ry_] = d.puzzle_cells[k];
    if (d.get(rx_, ry_) == kLitRune) ++lit;
    if (rx_ == x && ry_ == y) place = static_cast<std::int32_t>(k);
  }
  hand_anim = 0;
  // The test of place must come before the lookup, since -1 marks a cell that is not one of the
  // puzzle's.
  if (d.kind == 1 && place >= 0 && lit == d.rune_order[static_cast<std::size_t>(place)]) {
    set_block(level, x, y, kLitRune);
    sound(shared, "rune", 1, 1 + 0.12 * lit);
    const auto [sx, sy] = draw::screen_point(*this, x + 0.5, y + 0.5);
    shared::spawn_particles(shared, shared::unpack(0xFF8A2E), 12, sx, sy, 0);
    return;
  }
  if (d.kind == 1) {
    for (std::size_t k = 0; k < d.puzzle_cells.size() && k < 4; ++k) {
      set_block(level, d.puzzle_cells[k].x, d.puzzle_cells[k].y, kRune);
    }
  }
  sound(shared, "rune_wrong");
  shared.shake = std::max(shared.shake, 5.0);
}

// Each offer lists its price, an optional condition and the goods: the first asks for five of item
// 66 and four of item 65 and gives one of item 77. The condition text is present only until the
// named boss has been defeated.
std::vector<TradeOffer> map_trader_offers(bool warden_defeated, bool golem_defeated) {
  return {
      {{{66, 5}, {65, 4}}, std::nullopt, {77, 1}},
      {{{67, 6}}, warden_defeated ? std::nullopt : std::optional<std::string>("After the Crypt Warden"), {78, 1}},
      {{{69, 6}}, golem_defeated ? std::nullopt : std::optional<std::string>("After the Furnace Golem"), {79, 1}},
      {{{66, 2}}, std::nullopt, {80, 2}},
      {{{67, 2}}, std::nullopt, {81, 1}},
      {{{65, 3}}, std::nullopt, {73, 20}},
  };
}

std::vector<TradeOffer> trader_offers() {
  return {
      {{{65, 2}}, std::nullopt, {11, 10}}, {{{66, 2}}, std::nullopt, {73, 20}}, {{{68, 4}}, std::nullopt, {80, 1}},
      {{{4, 12}}, std::nullopt, {66, 3}},  {{{66, 6}}, std::nullopt, {67, 1}},  {{{67, 8}}, std::nullopt, {83, 1}},
  };
}

double WorldGame::talk(shared::Shared& shared, sim::Mob& villager) {
  // The rumour number moves on by one for each 6 units of play time, and the id sets villagers
  // apart: play time 20 and id 2 give 3 + 62 = 65, which is rumour 5 of 0 to 11.
  const std::int64_t n = static_cast<std::int64_t>(std::floor(play_time / 6)) + static_cast<std::int64_t>(villager.id) * 31;
  rumours[villager.id] = {static_cast<double>(draw::floor_mod(n, 12)), 4.5};
  sound(shared, "talk", 0.8F, 0.9 + 0.3 * rand());
  villager.facing = px > villager.x ? 1 : -1;
  return px;
}

// Dungeon k's overworld gate whose 3 x 3 block holds the cell; -1 none.
std::int32_t gate_at(const WorldGame& w, std::int32_t x, std::int32_t y) {
  for (std::int32_t k = 0; k < 3; ++k) {
    const auto [gx, gy] = gate_cell(w.overworld, k);
    if (std::abs(x - gx) < 2 && std::abs(y - gy) < 2) return k;
  }
  return -1;
}

// Loot is computed from the world seed and the chest's cell and is not stored, so the same chest
// gives the same items whenever it is opened. The order of the draws is part of the result:
// adding, removing or moving one changes what later draws put into chests that are still closed.
std::vector<std::pair<std::uint32_t, std::int32_t>> chest_loot(const WorldGame& w, std::int32_t x, std::int32_t y) {
  std::vector<std::pair<std::uint32_t, std::int32_t>> out;
  const auto seed = static_cast<std::uint64_t>(w.overworld.seed);
  const auto ux = static_cast<std::uint64_t>(static_cast<std::int64_t>(x));
  const auto uy = static_cast<std::uint64_t>(static_cast<std::int64_t>(y));
  if (!w.level.dungeon) {
    java::SplittableRandom g(static_cast<std::int64_t>(seed * 13 + uy * 17 + ux * 131));
    const auto f = world::feature_near(w.overworld, x);
    // A camp nearby makes the chest richer: item 66 comes in 2 to 7 pieces instead of 2 to 4.
    const bool rich = f && f->kind == world::kCamp;
    out.emplace_back(66, 2 + g.next_int_bounded(rich ? 6 : 3));
    out.emplace_back(kArrow, 6 + g.next_int_bounded(12));
    if (g.next_double() < (rich ? 0.6 : 0.3)) out.emplace_back(80, 1);
    // Drawn before the branch because both kinds of chest use it, each with its own limit.
    const double d = g.next_double();
    if (rich) {
      if (d < 0.45) out.emplace_back(67, 1 + g.next_int_bounded(2));
      if (g.next_double() < 0.15) out.emplace_back(83, 1);
    } else if (d < 0.5) {
      out.emplace_back(kTorch, 6);
    }
    return out;
  }
  const std::uint8_t k = *w.level.dungeon;
  // The dungeon number enters the seed, so the same cell in two dungeons gets separate draws.
  java::SplittableRandom g(static_cast<std::int64_t>(seed * 7 + ux * 131 + uy * 17 + k));
  switch (w.dungeon(k).theme) {
    case 0:
      out.emplace_back(80, 1 + g.next_int_bounded(2));
      out.emplace_back(kArrow, 10 + g.next_int_bounded(12));
      out.emplace_back(66, 3 + g.next_int_bounded(4));
      if (g.next_double() < 0.35) out.emplace_back(111, 1);
      if (g.next_double() < 0.25) out.emplace_back(83, 1);
      break;
    case 1:
      out.emplace_back(82, 1);
      out.emplace_back(67, 2 + g.next_int_bounded(3));
      out.emplace_back(80, 1 + g.next_int_bounded(2));
      if (g.next_double() < 0.3) out.emplace_back(83, 1);
      break;
    default:
      out.emplace_back(81, 1 + g.next_int_bounded(2));
      out.emplace_back(80, 2);
      out.emplace_back(69, 2 + g.next_int_bounded(3));
      if (g.next_double() < 0.2) out.emplace_back(84, 1);
      if (g.next_double() < 0.35) out.emplace_back(83, 1);
      break;
  }
  return out;
}

namespace {

// The pointer for one call of act: its world position, the cell under it, and its distance from
// the player's chest, not the feet. The handlers compare reach with kReach themselves.
struct Cursor {
  double x;
  double y;
  std::int32_t cx;
  std::int32_t cy;
  double reach;
};

void shoot(WorldGame& w, shared::Shared& shared, const Cursor& c, const items::Item& bow, std::uint32_t held) {
  if (w.attack_cooldown > 0) return;
  std::int32_t arrows = -1;
  // Searches from the last slot to the first, so arrows at the end of the inventory are spent
  // first.
  for (std::int32_t i = 35; i >= 0; --i) {
    const Slot& s = w.inventory[static_cast<std::size_t>(i)];
    if (s.first == kArrow && s.second > 0) {
      arrows = i;
      break;
    }
  }
  if (arrows < 0) {
    // The notice waits for hand_anim to reach 1 and then restarts it, so holding the button
    // without arrows does not raise a new text on each call.
    if (w.hand_anim >= 1) {
      w.float_over_player("No arrows");
      w.hand_anim = 0;
    }
    return;
  }
  w.attack_cooldown = held == 119 ? 0.3 : 0.45;
  w.consume_slot(static_cast<std::size_t>(arrows));
  const double ox = w.px;
  const double oy = w.py - 1.35;
  const double dx = c.x - ox;
  const double dy = c.y - oy;
  // The floor of 0.1 prevents division by zero when the pointer is on the bow's origin. The
  // division makes the speed 22 in each direction: dx = 3 and dy = -4 give 13.2 and -17.6.
  const double dist = std::max(fdlibm::hypot(dx, dy), 0.1);
  const double damage = shared::round_half_up(bow.bow_damage * (w.strength_time > 0 ? 1.5 : 1.0));
  w.hand_anim = 0;
  sound(shared, "bow");
  // By this point the guest has already paid the arrow and the cooldown locally; only the flight
  // is left to the message, so no local projectile is added.
  if (guest(w)) {
    gson::JsonObject m;
    m.add_str("t", "shoot");
    m.add_string("l", level_name(w.level));
    gson::Array p;
    for (const double v : {ox, oy, dx / dist * 22, dy / dist * 22, damage}) p.push_back(two_decimals(v));
    m.add_array("p", std::move(p));
    w.link->send(m);
    return;
  }
  sim::Projectile arrow;
  arrow.x = ox;
  arrow.y = oy;
  arrow.vx = dx / dist * 22;
  arrow.vy = dy / dist * 22;
  arrow.gravity = 4;
  arrow.ttl = 4;
  arrow.kind = 5;
  arrow.damage = static_cast<std::int32_t>(damage);
  sim::add_projectile(w.ensure_sim(w.level), w, arrow);
}

// True when a creature was in the way (hit or not).
bool melee(WorldGame& w, shared::Shared& shared, const Cursor& c, const items::Item& held, std::uint32_t id) {
  sim::Sim& area = w.ensure_sim(w.level);
  for (sim::Mob& m : area.mobs) {
    // These two kinds are the traders that speak_to_trader serves, so they can't be struck and
    // don't block mining.
    if (m.kind == 11 || m.kind == 12) continue;
    const MobBox box = mob_box(m.kind);
    const double hw = box.half_width / 100.0;
    const double h = box.height / 100.0;
    // Box sizes are in hundredths of a tile, and 0.35 is added on each side to make aiming easier:
    // half width 40 at m.x = 10 accepts pointers from 9.25 to 10.75.
    if (!(c.x >= m.x - hw - 0.35 && c.x <= m.x + hw + 0.35 && c.y >= m.y - h - 0.35 && c.y <= m.y + 0.35)) continue;
    // Returning true without a hit keeps act from mining the tile behind the creature while the
    // attack cools down. The body's half width extends the reach, so a wide creature can be hit
    // from further off.
    if (!(c.reach < hw + kReach) || w.attack_cooldown > 0) return true;
    w.attack_cooldown = id == 112 ? 0.5 : 0.3;
    w.hand_anim = 0;
    const double damage = shared::round_half_up(held.damage * (w.strength_time > 0 ? 1.5 : 1.0));
    const double dir = m.x > w.px ? 1 : m.x < w.px ? -1 : 0;
    shared.shake = std::max(shared.shake, 2.5);
    const auto [sx, sy] = draw::screen_point(w, m.x, m.y - h);
    w.popups.push_back({"-" + gson::int_to_string(static_cast<std::int32_t>(damage)), sx, sy, 0, 0});
    // A guest shows the hurt state at once but leaves the damage itself to the message.
    if (guest(w)) {
      m.hurt_timer = 0.18;
      sound(shared, "hit");
      gson::JsonObject msg;
      msg.add_str("t", "hit");
      msg.add_string("l", level_name(w.level));
      msg.add_int("id", m.id);
      msg.add_int("dmg", static_cast<std::int32_t>(damage));
      msg.add_double("dir", dir);
      w.link->send(msg);
    } else {
      sim::damage_mob(area, w, shared, m.id, static_cast<std::int32_t>(damage), dir);
    }
    return true;
  }
  return false;
}

// Called while the left button is held and no creature is in the way. Runes and tablets react at
// intervals set by attack_cooldown; other tiles gather progress over successive calls until it
// reaches 1.
void mine(WorldGame& w, shared::Shared& shared, const Cursor& c, std::uint32_t held, double dt) {
  if (c.reach > kReach) {
    w.mining_progress = 0;
    return;
  }
  const std::uint32_t t = w.block_at(c.cx, c.cy);
  if (t == kRune || t == kLitRune) {
    if (w.attack_cooldown <= 0) {
      w.attack_cooldown = 0.4;
      w.touch_rune(shared, c.cx, c.cy);
    }
    return;
  }
  if (t >= kTablet && t <= kTablet + 3) {
    if (w.attack_cooldown <= 0) {
      w.attack_cooldown = 0.35;
      w.hand_anim = 0;
      // The four tablet faces run in a ring: 48, 49, 50, 51 and back to 48.
      w.set_block(w.level, c.cx, c.cy, t == kTablet + 3 ? kTablet : t + 1);
      sound(shared, "rune", 0.7F, 0.8 + 0.1 * (t - kTablet));
    }
    return;
  }
  const items::Item& tile = items::item(t);
  // A negative hardness marks a tile that can't be mined.
  if (t == 0 || tile.hardness < 0) {
    w.mining_progress = 0;
    return;
  }
  const items::Item& tool = items::item(held);
  if (tile.required_tier > tool.pick_tier) {
    w.mining_progress = 0;
    // act sets hand_anim to 0 as a swing starts, so the text appears at the start of a swing, not
    // on every call.
    if (w.hand_anim == 0) w.float_over_player("Needs a better pickaxe");
    return;
  }
  // Progress belongs to one cell; moving the pointer to another starts again from zero.
  if (w.mining_target != std::pair{c.cx, c.cy}) {
    w.mining_target = {c.cx, c.cy};
    w.mining_progress = 0;
  }
  const double tier = tool.pick_tier;
  const double before = std::floor(w.mining_progress * 4);
  // Progress is a fraction of the whole tile. A tier 2 pickaxe on a tile with no required tier and
  // hardness 3 adds 1.5 / 3 = 0.5 per unit of dt, so two units break it. Tiles that require a tier
  // gain more from a better tool: there tier 2 gives 1.9 instead of 1.5. A dig sound plays
  // whenever progress enters a new quarter.
  w.mining_progress += dt * (tile.required_tier == 0 ? tier * 0.25 + 1.0 : tier * 0.7 + 0.5) / tile.hardness;
  if (std::floor(w.mining_progress * 4) != before) sound(shared, "dig", 0.7F, 0.8 + 0.4 * w.rand());
  if (w.mining_progress >= 1) w.break_block(shared, c.cx, c.cy, t);
}

// Sets up the transition but does not move the player. Leaving a dungeon uses transition 1 and
// works from whichever gate tile was clicked; entering uses 0 and first looks up which dungeon the
// gate belongs to, stopping without effect if it matches none. The player's overworld position is
// saved in rx and ry before entering.
void travel(WorldGame& w, shared::Shared& shared, const Cursor& c) {
  if (w.level.dungeon) {
    sound(shared, "gate");
    release_all(w);
    sound(shared, "whoosh");
    shared.transition = 1;
    shared.target = *w.level.dungeon;
    shared.title = "DORI WORLD";
  } else {
    const std::int32_t k = gate_at(w, c.cx, c.cy);
    if (k < 0) return;
    const dungeon::Dungeon& d = w.ensure_dungeon(static_cast<std::uint8_t>(k));
    w.rx = w.px;
    w.ry = w.py;
    sound(shared, "gate");
    sound(shared, "whoosh");
    release_all(w);
    shared.transition = 0;
    shared.target = static_cast<std::uint64_t>(k);
    shared.title = std::string(theme_name(d.theme));
  }
  shared.progress = 0;
  shared.pattern = static_cast<std::uint64_t>(w.rng.next_long());
}

bool speak_to_trader(WorldGame& w, shared::Shared& shared, const Cursor& c) {
  sim::Sim& sim = w.ensure_sim(w.level);
  for (sim::Mob& m : sim.mobs) {
    if (m.kind != 11 && m.kind != 12) continue;
    const double top = m.y - (m.kind == 11 ? 1.85 : 1.8) - 0.3;
    if (!(std::abs(m.x - c.x) < 1.0 && c.y < m.y + 0.3 && c.y > top && std::abs(m.x - w.px) < 4)) continue;
    // Clearing the button makes this a single click; otherwise holding it would talk or open the
    // trade again once use_cooldown ran out.
    w.mouse_right = false;
    if (m.kind == 11) {
      const auto& cleared = w.overworld.cleared;
      w.offers = map_trader_offers(cleared[0], cleared[1]);
      w.trader_title = "MAP TRADER";
      w.trader_quote = "\"Maps to the old places, friend. They don't come cheap.\"";
    } else {
      // Only villagers whose id divides by 3 trade; the others answer with a rumour.
      if (m.id % 3 != 0) {
        w.talk(shared, m);
        return true;
      }
      w.offers = trader_offers();
      w.trader_title = "VILLAGE MERCHANT";
      // The merchant's line depends on the id alone, so it stays the same between visits: id 3
      // gives 21 mod 12 = 9.
      w.trader_quote =
          "\"" + std::string(draw::rumour_text(static_cast<std::int32_t>(draw::floor_mod(std::int64_t{m.id} * 7, 12)))) +
          "\"";
    }
    sound(shared, "trade");
    release_all(w);
    shared.requests.push_back(0);
    return true;
  }
  return false;
}

// Tries the held item as a potion or Heart Crystal, then as armour, then as a block. An item that
// would have no effect, such as a healing potion at full health, returns before consume_slot and
// is kept.
void use_held(WorldGame& w, shared::Shared& shared, const Cursor& c) {
  const std::size_t slot = std::min<std::uint64_t>(w.selected, 35);
  const auto [h, count] = w.inventory[slot];
  if (count < 1) return;
  const items::Item& item = items::item(h);
  const auto [hx, hy] = draw::screen_point(w, w.px, w.py - 1);
  switch (h) {
    case 80:
      if (w.health >= w.max_health) return;
      w.health = std::min(w.health + 8, w.max_health);
      w.consume_slot(slot);
      sound(shared, "potion");
      shared::spawn_particles(shared, shared::unpack(0xFF6B70), 14, hx, hy, -80);
      return;
    case 81:
      // The timer is set, not added to, so drinking again only restarts the 60.
      w.swift_time = 60;
      w.consume_slot(slot);
      sound(shared, "potion");
      return;
    case 82:
      w.strength_time = 60;
      w.consume_slot(slot);
      sound(shared, "potion");
      return;
    case 83:
      if (w.max_health >= 30) return;
      w.max_health += 2;
      w.health = std::min(w.health + 2, w.max_health);
      w.consume_slot(slot);
      sound(shared, "level");
      w.float_over_player("Max health " + gson::int_to_string(w.max_health));
      return;
    default: break;
  }
  if (item.defense > 0) {
    const std::int32_t old = w.armor;
    w.armor = static_cast<std::int32_t>(h);
    w.consume_slot(slot);
    // The old piece is handed back after the slot has been consumed, so a single new piece has
    // already freed its slot.
    if (old != 0) w.pick_up(shared, static_cast<std::uint32_t>(old), 1);
    sound(shared, "equip");
    w.float_over_player("Wearing " + std::string(item.name));
    return;
  }
  // Only ids 1 to 63 can be placed as tiles; the stick, 64, is the first that can't.
  if (h < 1 || h > 63 || !(c.reach < kReach)) return;
  const std::uint32_t there = w.block_at(c.cx, c.cy);
  // Water and lava count as free space and are replaced by the placed block.
  if ((there != 0 && there != kWater && there != kLava) || !w.can_place(c.cx, c.cy, h)) return;
  w.set_block(w.level, c.cx, c.cy, h);
  w.consume_slot(slot);
  w.hand_anim = 0;
  w.pose_target = 0;
  // Overrides the longer 0.22 set by use, so holding the button lays blocks at a quicker pace.
  w.use_cooldown = 0.12;
  sound(shared, "place", 0.8F, 0.9 + 0.2 * w.rand());
}

// One use goes to the first taker: a trader under the pointer, then a tile within reach, then the
// held item. Cases that return have used up the click; those that break let the held item have its
// turn.
void use(WorldGame& w, shared::Shared& shared, const Cursor& c) {
  if (w.use_cooldown > 0) return;
  w.use_cooldown = 0.22;
  if (speak_to_trader(w, shared, c)) return;
  if (c.reach < kReach) {
    const std::uint32_t t = w.block_at(c.cx, c.cy);
    switch (t) {
      case 10:
      case 39:
        w.mouse_right = false;
        sound(shared, "open");
        release_all(w);
        shared.requests.push_back(1);
        return;
      case kLever:
        w.set_block(w.level, c.cx, c.cy, 24);
        sound(shared, "lever");
        shared.shake = std::max(shared.shake, 2.0);
        return;
      case kChest: {
        // The chest becomes tile 28 before its loot is handed out, so a later click no longer
        // matches kChest and can't empty it twice.
        w.set_block(w.level, c.cx, c.cy, 28);
        sound(shared, "chest");
        const auto [sx, sy] = draw::screen_point(w, c.cx + 0.5, c.cy + 0.3);
        shared::spawn_particles(shared, shared::unpack(0xFFE08A), 20, sx, sy, 200);
        for (const auto& [id, n] : chest_loot(w, c.cx, c.cy)) w.pick_up(shared, id, n);
        return;
      }
      case draw::kGate: travel(w, shared, c); return;
      case kBrazier: {
        const std::size_t slot = std::min<std::uint64_t>(w.selected, 35);
        // Without a torch in hand the click falls through to use_held, so a potion can still be
        // drunk while pointing at a brazier.
        if (w.inventory[slot].first != kTorch || w.inventory[slot].second < 1) break;
        w.consume_slot(slot);
        w.set_block(w.level, c.cx, c.cy, 45);
        sound(shared, "fire");
        const auto [sx, sy] = draw::screen_point(w, c.cx + 0.5, c.cy + 0.3);
        shared::spawn_particles(shared, shared::unpack(0xFF8A2E), 14, sx, sy, -80);
        return;
      }
      default: break;
    }
  }
  use_held(w, shared, c);
}

}  // namespace

// Turns the mouse state into one action per call. The left button wins when both are held; a bow
// in hand shoots and never falls through to melee or mining, and mining happens only if melee
// finds no creature under the pointer.
void WorldGame::act(shared::Shared& shared, double dt) {
  Cursor c{};
  // The middle of the view shows the camera's position: view_w = 800, tile_px = 32, mouse_x = 480
  // and cam_x = 100 give 100 + 80 / 32 = 102.5.
  c.x = (mouse_x - view_w / 2) / tile_px + cam_x;
  c.y = (mouse_y - view_h / 2) / tile_px + cam_y;
  c.cx = cell(c.x);
  c.cy = cell(c.y);
  c.reach = fdlibm::hypot(c.x - px, c.y - (py - kChestHeight));
  if (!mouse_left && !mouse_right) {
    mining_progress = 0;
    return;
  }
  // The dead zone of 0.2 keeps the player from flipping back and forth when the pointer is almost
  // straight above or below.
  if (std::abs(c.x - px) > 0.2) {
    const std::int32_t side = c.x > px ? 1 : -1;
    if (side != facing) {
      facing = side;
      turn_anim = 0.2;
    }
  }
  if (!mouse_left) {
    mining_progress = 0;
    use(*this, shared, c);
    return;
  }
  pose_target = 0;
  const std::uint32_t h = inventory[std::min<std::uint64_t>(selected, 35)].first;
  const items::Item& held = items::item(h);
  if (held.bow_damage > 0) {
    shoot(*this, shared, c, held, h);
    return;
  }
  if (hand_anim >= 1) {
    hand_anim = 0;
    sound(shared, "swing", 0.5F, 0.9 + 0.2 * rand());
  }
  if (melee(*this, shared, c, held, h)) return;
  // Hits on other party players come with party play.
  mine(*this, shared, c, h, dt);
}

}  // namespace dori_world::world_game
