// What fights and mobs need of the world: sounds and particles at a world
// point, the party's projectile and message lines, a dead mob's loot, the
// pickaxe test, tiles of a named area, and the end of a boss fight with the
// gate, the cleared flags, the new ore and the rewards.

#include <array>
#include <cmath>
#include <string>

#include "dori/world/audio/audio.hpp"
#include "dori/world/fdlibm.hpp"
#include "dori/world/world_game/draw.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game {
namespace loot_items {
// The items mobs leave.

constexpr std::uint32_t kGel = 68;
constexpr std::uint32_t kSinew = 72;
constexpr std::uint32_t kRuby = 67;
constexpr std::uint32_t kArrow = 73;
constexpr std::uint32_t kIron = 66;
constexpr std::uint32_t kCoal = 65;
constexpr std::uint32_t kStrengthTonic = 82;
constexpr std::uint32_t kAetherite = 71;
constexpr std::uint32_t kHealingPotion = 80;

}  // namespace loot_items

namespace {

// The link is tested before it is used, so a game without one counts as not hosting and sends
// nothing.
bool hosting(const WorldGame& w) { return w.link && w.link->is_host(); }

}  // namespace

// Scales, rounds and scales back: 2.347 becomes 234.7, then 235, then 2.35.
double round2(double v) { return shared::round_half_up(v * 100) / 100; }

gson::Value two_decimals(double v) { return gson::Value::number(gson::format_double(round2(v))); }

std::uint32_t WorldGame::block_at(const Level& l, std::int32_t x, std::int32_t y) const {
  return level_area(l).block_at(x, y);
}

// Volume falls in a straight line with the distance from the player: 14 away gives 0.5, and from
// 23.8 outward it stays at 0.15 until the cut at 28.
void WorldGame::play_sound_at(shared::Shared& shared, std::string_view name, double x, double y) {
  const double d = fdlibm::hypot(x - px, y - py);
  // Written as a negated test so that a NaN distance also returns. Leaving here also keeps unheard
  // sounds from drawing a number from rng.
  if (!(d < 28)) return;
  const double pitch = 0.95 + 0.1 * rng.next_double();
  audio::play_sound(shared.audio, name, static_cast<float>(std::max(1 - d / 28, 0.15)), pitch);
}

void WorldGame::burst_at(shared::Shared& shared, std::uint32_t argb, std::int32_t count, double x, double y) {
  const auto [sx, sy] = draw::screen_point(*this, x, y);
  // The top byte is alpha, so a colour passed with only its six low hex digits set would come out
  // with alpha 0.
  const auto channel = [argb](int shift) { return std::min(static_cast<float>((argb >> shift) & 0xFF) / 255.0F, 1.0F); };
  shared::spawn_particles(shared, shared::Colour{channel(16), channel(8), channel(0), channel(24)}, count, sx, sy, 300);
}

void WorldGame::send_projectile(const Level& l, const sim::Projectile& p) {
  if (!hosting(*this)) return;
  gson::JsonObject m;
  m.add_str("t", "proj");
  m.add_string("l", level_name(l));
  gson::Array values;
  // The numbers carry no names, so their order is the layout of the message; the two flags travel
  // as 1 or 0.
  for (const double v : {static_cast<double>(p.kind), p.x, p.y, p.vx, p.vy, static_cast<double>(p.damage),
                         p.hostile ? 1.0 : 0.0, p.homing ? 1.0 : 0.0, p.gravity, p.ttl}) {
    values.push_back(two_decimals(v));
  }
  m.add_array("p", std::move(values));
  link->send(m);
}

void WorldGame::say(std::string_view text) {
  // The status line is shown whether or not this game hosts; only the sending below depends on
  // that.
  show_status(text);
  if (!hosting(*this)) return;
  gson::JsonObject m;
  m.add_str("t", "say");
  m.add_string("text", std::string(text));
  link->send(m);
}

bool WorldGame::has_pickaxe() const {
  for (const auto& [id, count] : inventory) {
    // An entry may be present with a count of zero, so the id alone is not enough.
    if (count > 0 && id >= 98 && id <= 101) return true;
  }
  return false;
}

void drop_loot(WorldGame& world, const Level& l, const sim::Mob& mob) {
  // Items and amounts are rolled on a generator of their own; only the throw at the end draws from
  // the world's numbers.
  java::SplittableRandom g = java::SplittableRandom::new_unseeded();
  std::vector<std::pair<std::uint32_t, std::int32_t>> loot;
  switch (mob.kind) {
    case 0:
    // The bound is exclusive, so this leaves 1 or 2.
    case 10: loot.emplace_back(loot_items::kGel, 1 + g.next_int_bounded(2)); break;
    case 1:
      if (g.next_double() < 0.5) loot.emplace_back(loot_items::kSinew, 1);
      break;
    case 2:
      loot.emplace_back(loot_items::kSinew, 1);
      if (g.next_double() < 0.1) loot.emplace_back(loot_items::kRuby, 1);
      break;
    case 3: loot.emplace_back(loot_items::kArrow, 3); break;
    case 4: loot.emplace_back(loot_items::kIron, 1 + g.next_int_bounded(2)); break;
    case 5: loot.emplace_back(loot_items::kArrow, 2 + g.next_int_bounded(3)); break;
    case 6:
      loot.emplace_back(loot_items::kCoal, 2);
      if (g.next_double() < 0.15) loot.emplace_back(loot_items::kStrengthTonic, 1);
      break;
    case 7: {
      const double first = g.next_double();
      // Both rolls are drawn before either is tested and are independent: both items fall in 6% of
      // cases, neither in 56%.
      const double second = g.next_double();
      if (first < 0.3) loot.emplace_back(loot_items::kAetherite, 1);
      if (second < 0.2) loot.emplace_back(loot_items::kHealingPotion, 1);
      break;
    }
    case 8:
      if (g.next_double() < 0.3) loot.emplace_back(loot_items::kHealingPotion, 1);
      break;
    case 9:
      loot.emplace_back(loot_items::kGel, 2);
      if (g.next_double() < 0.3) loot.emplace_back(loot_items::kCoal, 2);
      break;
    case 13:
      loot.emplace_back(loot_items::kIron, 1 + g.next_int_bounded(2));
      if (g.next_double() < 0.25) loot.emplace_back(loot_items::kHealingPotion, 1);
      break;
    case 14: loot.emplace_back(loot_items::kArrow, 4 + g.next_int_bounded(5)); break;
    default: break;
  }
  const std::string area = level_name(l);
  // Half the mob's height above its y, with height in hundredths of a cell: a height of 180 starts
  // the drop 0.9 up.
  const double y = mob.y - sim::mob_stats(mob.kind).height / 200.0;
  for (const auto& [item, count] : loot) {
    // Drawn into variables because C++ does not fix the order in which call arguments are
    // evaluated. The sideways speed lies between -3 and 3, the vertical one between -5 and -8,
    // which is upward since y grows downward.
    const double r1 = world.rand();
    const double r2 = world.rand();
    world.spawn_drop(area, item, count, mob.x, y, (r1 - 0.5) * 6, -3 * r2 - 5, 0);
  }
}

void WorldGame::boss_killed(shared::Shared& shared, const Level& l, double x, double y) {
  // The tables in boss_defeated have three rows, so a higher dungeon index must not get past this
  // line.
  if (!l.dungeon || *l.dungeon > 2) return;
  const std::uint8_t k = *l.dungeon;
  const dungeon::Dungeon& d = ensure_dungeon(k);
  set_block(l, d.boss_gate().x, d.boss_gate().y, draw::kGate);
  if (hosting(*this)) {
    gson::JsonObject m;
    m.add_str("t", "boss_dead");
    m.add_int("d", k);
    link->send(m);
  }
  boss_defeated(shared, k, x, y);
}

// Takes k from 0 to 2. The flags and the save happen wherever the player is; the sound, shake,
// particles, rewards and messages need the player to be in that dungeon.
void WorldGame::boss_defeated(shared::Shared& shared, std::uint8_t k, double x, double y) {
  static constexpr std::array<std::string_view, 3> kOres = {"Bloodstone", "Emberite", "Aetherite"};
  // Each row belongs to one dungeon index and holds pairs of item and count: index 0 gives two of
  // item 74, one of 117, two of 83 and three of 80.
  static constexpr std::array<std::array<Slot, 4>, 3> kRewards = {{
      {{{74, 2}, {117, 1}, {83, 2}, {80, 3}}},
      {{{75, 2}, {112, 1}, {83, 2}, {82, 2}}},
      {{{76, 2}, {113, 1}, {83, 3}, {84, 1}}},
  }};
  dungeon::Dungeon& d = ensure_dungeon(k);
  d.boss_defeated = true;
  // The caches are dropped only when the flag really changes, so a repeated defeat does not
  // discard them again.
  if (!overworld.cleared[k]) {
    overworld.cleared[k] = true;
    overworld.drop_caches();
  }
  if (level == Level::in_dungeon(k)) {
    audio::play_sound(shared.audio, "victory", 1, 1);
    // Taking the larger value keeps a stronger shake that is already running.
    shared.shake = std::max(shared.shake, 18.0);
    for (int i = 0; i < 4; ++i) {
      const double r1 = rand();
      const double r2 = rand();
      const auto [sx, sy] = draw::screen_point(*this, x + (r1 - 0.5) * 3, y - 3 * r2);
      shared::spawn_particles(shared, shared::unpack(0xFFE08A), 24, sx, sy, 200);
    }
    for (const auto& [item, count] : kRewards[k]) pick_up(shared, item, count);
    // The name follows the dungeon's theme, while the ore and the rewards follow its index.
    show_status(std::string(sim::boss_name(20U + d.theme)) + " defeated!");
    float_over_player(std::string(kOres[k]) + " ore now grows deep underground");
  }
  shared.save_in = 0.5;
}

}  // namespace dori_world::world_game
