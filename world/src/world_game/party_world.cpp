// The world as the party shares it: the local player's state object, the
// host's "welcome" with its seed, cleared flags and edits, a guest taking
// that world with its own set aside, and leaving the party.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "dori/world/audio/audio.hpp"
#include "dori/world/coop/host.hpp"
#include "dori/world/coop/readers.hpp"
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

gson::JsonObject WorldGame::world_state() const {
  gson::JsonObject m;
  m.add_str("t", "welcome");
  m.add_long("seed", overworld.seed);
  m.add_bool("ff", friendly_fire);
  gson::Array cleared;
  for (const bool c : overworld.cleared) cleared.push_back(gson::Value::number(gson::int_to_string(c ? 1 : 0)));
  m.add_array("cleared", std::move(cleared));
  m.add_array("world", jmap::edits_array(overworld.edits_map));
  gson::Array slots;
  for (const std::optional<dungeon::Dungeon>& d : dungeons) {
    gson::JsonObject slot;
    if (d) {
      slot.add_array("edits", jmap::edits_array(d->edits_map));
      slot.add_bool("boss", d->boss_defeated);
    }
    slots.push_back(gson::Value::object(std::move(slot)));
  }
  m.add_array("dungeons", std::move(slots));
  m.set("x", two_decimals(px));
  m.set("y", two_decimals(py));
  m.add_string("l", level_name(level));
  return m;
}

gson::Checked<bool> WorldGame::apply_world_state(shared::Shared& shared, const gson::JsonObject& message) {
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
  const auto x = message.get_number("x");
  if (!x) return x.error();
  const auto y = message.get_number("y");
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

RemotePlayer new_remote_player() {
  RemotePlayer p;
  p.last_seen = process_nanos();
  return p;
}

gson::Checked<bool> apply_state(RemotePlayer& p, const gson::JsonObject& state) {
  p.last_seen = process_nanos();
  const auto area = state.get_str("l");
  if (!area) return area.error();
  p.level = std::string(*area);
  const auto x = state.get_number("x");
  if (!x) return x.error();
  p.x = *x;
  const auto y = state.get_number("y");
  if (!y) return y.error();
  p.y = *y;
  if (std::abs(p.x - p.shown_x) > 6 || std::abs(p.y - p.shown_y) > 6) {
    p.shown_x = p.x;
    p.shown_y = p.y;
  }
  const auto facing = state.get_int("f");
  if (!facing) return facing.error();
  p.facing = *facing;
  const auto walk = state.get_number("w");
  if (!walk) return walk.error();
  p.walk = *walk;
  const auto swing = state.get_number("s");
  if (!swing) return swing.error();
  p.hand_anim = std::min(p.hand_anim, *swing);
  const auto held = state.get_int("h");
  if (!held) return held.error();
  p.held = *held;
  const auto armour = state.get_int("a");
  if (!armour) return armour.error();
  p.armor = *armour;
  const auto dead = state.get_long("d");
  if (!dead) return dead.error();
  p.down = *dead == 1;
  const auto pose = state.get_number("fr");
  if (!pose) return pose.error();
  p.pose_blend = *pose;
  // The fetch itself runs on the party's skin threads.
  if (!p.skin_requested && state.has("uuid")) p.skin_requested = true;
  return true;
}

void WorldGame::leave_party(std::string_view reason) {
  if (const std::shared_ptr<coop::Link> gone = std::exchange(link, nullptr)) gone->close();
  players = Players();
  party_status.clear();
  if (restore_own_world()) {
    banner = std::string(reason) + " - back in your own world";
    banner_time = 3.2;
  }
}

}  // namespace dori_world::world_game
