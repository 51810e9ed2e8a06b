// The world as the party shares it: the local player's state object, the
// host's "welcome" with its seed, cleared flags and edits, a guest taking
// that world with its own set aside, and leaving the party.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dori/world/audio/audio.hpp"
#include "dori/world/coop/host.hpp"
#include "dori/world/coop/readers.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/jmap.hpp"
#include "dori/world/world_game/save.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game {
gson::JsonObject WorldGame::player_state() const {
  const std::optional<std::string> id = host ? host->self_id() : std::nullopt;
  gson::JsonObject m;
  m.add_string("uuid", id.value_or("null"));
  m.add_string("name", host ? host->display_name() : std::string());
  m.add_string("l", level_name(level));
  m.set("x", two_decimals(px));
  m.set("y", two_decimals(py));
  m.add_int("f", facing);
  m.set("w", two_decimals(walk_phase * walk_blend));
  m.set("s", two_decimals(hand_anim));
  m.add_int("h", static_cast<std::int32_t>(inventory[std::min<std::uint64_t>(selected, 35)].first));
  m.add_int("a", armor);
  m.add_int("d", dead_timer > 0 ? 1 : 0);
  m.set("fr", two_decimals(pose_blend));
  return m;
}

namespace {

// "welcome" up to its dungeons.
gson::JsonObject welcome_head(const WorldGame& w) {
  gson::JsonObject m;
  m.add_str("t", "welcome");
  m.add_long("seed", w.overworld.seed);
  m.add_bool("ff", w.friendly_fire);
  gson::Array cleared;
  for (const bool c : w.overworld.cleared) cleared.push_back(gson::Value::number(gson::int_to_string(c ? 1 : 0)));
  m.add_array("cleared", std::move(cleared));
  m.add_array("world", jmap::edits_array(w.overworld.edits_map));
  gson::Array slots;
  for (const std::optional<dungeon::Dungeon>& d : w.dungeons) {
    gson::JsonObject slot;
    if (d) {
      slot.add_array("edits", jmap::edits_array(d->edits_map));
      slot.add_bool("boss", d->boss_defeated);
    }
    slots.push_back(gson::Value::object(std::move(slot)));
  }
  m.add_array("dungeons", std::move(slots));
  return m;
}

// Where the host stands, the members that end "welcome".
void add_host_place(const WorldGame& w, gson::JsonObject& m) {
  m.set("x", two_decimals(w.px));
  m.set("y", two_decimals(w.py));
  m.add_string("l", level_name(w.level));
}

// What the head of "welcome" is made from: two worlds of the same numbers
// give the same head.
std::vector<std::uint64_t> welcome_source(const WorldGame& w) {
  std::vector<std::uint64_t> out{static_cast<std::uint64_t>(w.overworld.seed), w.friendly_fire ? 1U : 0U,
                                 w.overworld.edits_map.stamp()};
  for (const bool c : w.overworld.cleared) out.push_back(c ? 1 : 0);
  for (const std::optional<dungeon::Dungeon>& d : w.dungeons) {
    out.push_back(d ? (d->boss_defeated ? 2 : 1) : 0);
    out.push_back(d ? d->edits_map.stamp() : 0);
  }
  return out;
}

// The characters of an edited cell in the welcome at most: x and y as
// 32-bit integers, a tile id of three digits and their commas.
constexpr std::size_t kLongestEdit = 11 + 11 + 3 + 3;
// The welcome's members besides the edits: some 200 characters.
constexpr std::size_t kWelcomeRest = 1024;

std::size_t digits(std::int32_t v) {
  char text[12];
  return static_cast<std::size_t>(std::to_chars(text, text + sizeof text, v).ptr - text);
}

// The edits' characters as `EditsCount` counts them.
std::size_t edit_chars(const jmap::EditMap& edits) {
  std::size_t chars = 0;
  for (const auto entry : edits.iter()) {
    const auto key = static_cast<std::uint64_t>(entry.key);
    chars += digits(static_cast<std::int32_t>(key >> 32)) + digits(static_cast<std::int32_t>(static_cast<std::uint32_t>(key))) + 3 + 3;
  }
  return chars;
}

// Every area's edits, the overworld's first.
std::vector<const jmap::EditMap*> all_edits(const WorldGame& w) {
  std::vector<const jmap::EditMap*> out{&w.overworld.edits_map};
  for (const std::optional<dungeon::Dungeon>& d : w.dungeons) {
    if (d) out.push_back(&d->edits_map);
  }
  return out;
}

}  // namespace

gson::JsonObject WorldGame::world_state() const {
  gson::JsonObject m = welcome_head(*this);
  add_host_place(*this, m);
  return m;
}

bool WorldGame::welcome_current() const { return party_work.welcome.made_from == welcome_source(*this); }

std::string WorldGame::welcome_line() {
  WelcomeText& cached = party_work.welcome;
  if (!welcome_current()) {
    cached.head.clear();
    gson::write_object(cached.head, welcome_head(*this));
    cached.head.pop_back();
    cached.made_from = welcome_source(*this);
    cached.made_at = process_nanos();
  }
  gson::JsonObject place;
  add_host_place(*this, place);
  std::string tail;
  gson::write_object(tail, place);
  tail[0] = ',';
  return cached.head + tail;
}

bool WorldGame::welcome_takes_another_edit() {
  const std::vector<const jmap::EditMap*> areas = all_edits(*this);
  std::size_t cells = 0;
  for (const jmap::EditMap* edits : areas) cells += edits->size();
  EditsCount& counted = party_work.edits_count;
  // Another world, or one made anew, is counted from nothing.
  if (counted.seed != overworld.seed || cells < counted.cells) counted = {overworld.seed, 0, 0};
  const auto fits = [](std::size_t chars) { return chars + kLongestEdit + kWelcomeRest <= coop::kDataLineLimit; };
  if (fits(counted.chars + (cells - counted.cells) * kLongestEdit)) return true;
  if (cells != counted.cells) {
    counted = {overworld.seed, cells, 0};
    for (const jmap::EditMap* edits : areas) counted.chars += edit_chars(*edits);
  }
  return fits(counted.chars);
}

gson::Checked<bool> WorldGame::apply_world_state(shared::Shared& shared, const gson::JsonObject& message) {
  // A place beyond the world's reach refuses the welcome before the world
  // is set aside.
  for (const std::string_view member : {"x", "y"}) {
    if (const gson::Value* v = message.get(member)) {
      if (const auto place = coop::number_within(*v, coop::kWorldReach); !place) return place.error();
    }
  }
  bool ff = false;
  if (message.has("ff")) {
    const auto read = message.get_bool("ff");
    if (!read) return read.error();
    ff = *read;
  }
  const auto seed = message.get_long("seed");
  if (!seed) return seed.error();
  world::Overworld fresh(*seed);
  const auto cleared = message.get_array("cleared");
  if (!cleared) return cleared.error();
  for (std::size_t k = 0; k < 3; ++k) {
    const auto flag = coop::int_at(**cleared, k);
    if (!flag) return flag.error();
    fresh.cleared[k] = *flag == 1;
  }
  if (const gson::Value* edits = message.get("world")) {
    const auto values = coop::as_array(*edits);
    if (!values) return values.error();
    const auto read = read_edits(fresh.edits_map, **values);
    if (!read) return read.error();
  }
  if (!in_party_world) {
    own_world = std::move(overworld);
    own_dungeons = std::move(dungeons);
  }
  overworld = std::move(fresh);
  in_party_world = true;
  friendly_fire = ff;
  dungeons = {};
  const auto slots = message.get_array("dungeons");
  if (!slots) return slots.error();
  for (std::uint8_t k = 0; k < 3 && k < (*slots)->size(); ++k) {
    const auto slot = coop::as_object((**slots)[k]);
    if (!slot) return slot.error();
    const gson::Value* edits = (*slot)->get("edits");
    if (edits == nullptr) continue;
    const auto values = coop::as_array(*edits);
    if (!values) return values.error();
    dungeon::Dungeon& d = dungeons[k].emplace(dungeon::generate(*seed, k));
    const auto read = read_edits(d.edits_map, **values);
    if (!read) return read.error();
    d.apply_edits();
    const auto boss = (*slot)->get_bool("boss");
    if (!boss) return boss.error();
    d.boss_defeated = *boss;
  }
  if ((*slots)->size() < 3) return std::string("short array");
  sims.clear();
  clear_dropped();
  const auto area_text = message.get_str("l");
  if (!area_text) return area_text.error();
  const std::optional<Level> there = parse_dungeon_key(*area_text);
  if (!there) return std::string("no such level");
  set_level(*there);
  const auto x = coop::number_member(message, "x", coop::kWorldReach);
  if (!x) return x.error();
  const auto y = coop::number_member(message, "y", coop::kWorldReach);
  if (!y) return y.error();
  px = *x + 1;
  py = *y;
  if (collides(px, py)) px = *x;
  camera_placed = false;
  party_status = "In the party leader's world";
  show_status("Joined the party's world");
  audio::play_sound(shared.audio, "level", 1, 1);
  return true;
}

namespace {
// A peer's item id when the game has that item, else 0 (nothing).
std::int32_t known_item(std::int64_t id) {
  return id > 0 && items::item_checked(static_cast<std::uint32_t>(id)) != nullptr ? static_cast<std::int32_t>(id) : 0;
}
}  // namespace

RemotePlayer new_remote_player() {
  RemotePlayer p;
  p.last_seen = process_nanos();
  return p;
}

// Every member is read and checked before any is stored: a peer's
// position that is not a finite number within the world's reach, or an
// area that is not exactly an area's name, changes nothing.
gson::Checked<bool> apply_state(RemotePlayer& p, const gson::JsonObject& state, const PlaceBound& bound) {
  const auto area = coop::area_member(state, "l");
  if (!area) return area.error();
  const auto x = coop::number_member(state, "x", coop::kWorldReach);
  if (!x) return x.error();
  const auto y = coop::number_member(state, "y", coop::kWorldReach);
  if (!y) return y.error();
  const auto facing = coop::integer_member(state, "f", coop::kInt32);
  if (!facing) return facing.error();
  const auto walk = coop::number_member(state, "w", coop::kWorldReach);
  if (!walk) return walk.error();
  const auto swing = coop::number_member(state, "s", coop::kWorldReach);
  if (!swing) return swing.error();
  const auto held = coop::integer_member(state, "h", coop::kInt32);
  if (!held) return held.error();
  const auto armour = coop::integer_member(state, "a", coop::kInt32);
  if (!armour) return armour.error();
  const auto dead = coop::integer_member(state, "d", coop::kInt64);
  if (!dead) return dead.error();
  const auto pose = coop::number_member(state, "fr", coop::kWorldReach);
  if (!pose) return pose.error();
  const std::optional<std::pair<double, double>> at = bound ? bound(*area, *x, *y) : std::pair{*x, *y};
  p.last_seen = process_nanos();
  if (at) {
    std::tie(p.x, p.y) = *at;
    p.level = level_name(*area);
  }
  if (std::abs(p.x - p.shown_x) > 6 || std::abs(p.y - p.shown_y) > 6) {
    p.shown_x = p.x;
    p.shown_y = p.y;
  }
  // A player faces one way or the other; what it holds and wears is an item
  // of the game or nothing (each distinct id would make an icon of its own).
  p.facing = *facing < 0 ? -1 : 1;
  p.walk = *walk;
  p.hand_anim = std::min(p.hand_anim, *swing);
  p.held = known_item(*held);
  p.armor = known_item(*armour);
  p.down = *dead == 1;
  p.pose_blend = *pose;
  p.reported = true;
  // The fetch itself runs on the party's skin queue.
  if (!p.skin_requested && state.has("uuid")) p.skin_requested = true;
  return true;
}

void WorldGame::end_session() {
  if (const std::shared_ptr<coop::Link> gone = std::exchange(link, nullptr)) gone->close();
  players = Players();
  party_status.clear();
  party_work.skins_asked.clear();
  party_work.skins_had.clear();
  party_work.welcome = {};
  party_work.edits_count = {};
}

void WorldGame::leave_party(std::string_view reason) {
  end_session();
  if (restore_own_world()) {
    banner = std::string(reason) + " - back in your own world";
    banner_time = 3.2;
  }
}

}  // namespace dori_world::world_game
