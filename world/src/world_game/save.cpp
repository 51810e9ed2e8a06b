/*
 * Turns a world into a JSON record and back into a running game. Saving has two steps: record_copy
 * takes the values out of the game, and write_record builds the JSON from that copy alone. Loading
 * mirrors it: read_save_record fills a SavedWorld of optional parts, and apply_save_record moves
 * the parts that are present into the game. A failed read returns its message beside the parts
 * read so far, and those parts are still applied. The area names and the edit triples read here
 * are also the form the party's messages use.
 */
#include "dori/world/world_game/save.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "dori/world/items/table.hpp"

namespace dori_world::world_game {
namespace {

using gson::Checked;
using gson::JsonObject;
using gson::Value;

Value number(std::int32_t v) { return Value::number(gson::int_to_string(v)); }

// Keeps the low 32 bits of the number and reads them as signed: 4294967297 gives 1 and 2147483648
// gives -2147483648. The casts go through unsigned types so the cut is plain modular arithmetic.
Checked<std::int32_t> low_int(const Value& v) {
  const Checked<std::int64_t> n = v.as_long();
  if (!n) return n.error();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*n)));
}

// A record without the member leaves the flags as the new overworld has them. Flags are stored
// before the length is checked, so [1, 0] sets two of them and then fails. A flag other than 1
// reads as not cleared.
Checked<bool> read_cleared(world::Overworld& overworld, const JsonObject& record) {
  if (!record.has("cleared")) return true;
  const Checked<const gson::Array*> cleared = record.get_array("cleared");
  if (!cleared) return cleared.error();
  for (std::size_t k = 0; k < 3 && k < (*cleared)->size(); ++k) {
    const Checked<std::int32_t> flag = low_int((**cleared)[k]);
    if (!flag) return flag.error();
    overworld.cleared[k] = *flag == 1;
  }
  if ((*cleared)->size() < 3) return std::string("short array");
  return true;
}

// The dungeons with edits, generated from the seed with their edits laid
// over them.
Checked<bool> read_dungeons(DungeonSlots& dungeons, std::int64_t seed, const JsonObject& record) {
  if (!record.has("dungeons")) return true;
  const Checked<const gson::Array*> list = record.get_array("dungeons");
  if (!list) return list.error();
  // A list shorter than three is accepted here, unlike the cleared flags, and entries past the
  // third are ignored.
  for (std::size_t k = 0; k < 3 && k < (*list)->size(); ++k) {
    const JsonObject* entry = (**list)[k].as<JsonObject>();
    if (entry == nullptr) return "not an object: " + (**list)[k].debug();
    // write_record puts an empty object where a dungeon was not made yet, so such a slot stays
    // empty and nothing is generated for it.
    if (!entry->has("edits")) continue;
    const Checked<const gson::Array*> edits = entry->get_array("edits");
    if (!edits) return edits.error();
    dungeon::Dungeon& d = dungeons[k].emplace(dungeon::generate(seed, k));
    if (const Checked<bool> read = read_edits(d.edits_mut(), **edits); !read) return read.error();
    // Has to follow read_edits: the edit map must be filled before it is laid over the generated
    // cells.
    d.apply_edits();
    if (entry->has("boss")) {
      const Checked<bool> boss = entry->get_bool("boss");
      if (!boss) return boss.error();
      d.boss_defeated = *boss;
    }
  }
  return true;
}

// An id that names a defined item and a count held to its stack; anything
// else leaves the slot empty.
Checked<bool> read_inventory(std::array<Slot, 36>& inventory, const JsonObject& record) {
  if (!record.has("inventory")) return true;
  const Checked<const gson::Array*> list = record.get_array("inventory");
  if (!list) return list.error();
  const gson::Array& values = **list;
  // Ids and counts alternate in one flat list, so slot 5 is read from values 10 and 11. The loop
  // ends at 36 slots or at the last whole pair; an odd value at the end is ignored.
  for (std::size_t k = 0; k < inventory.size() && 2 * k + 1 < values.size(); ++k) {
    const Checked<std::int32_t> id = low_int(values[2 * k]);
    if (!id) return id.error();
    const Checked<std::int32_t> count = low_int(values[2 * k + 1]);
    if (!count) return count.error();
    const items::Item* item = *id > 0 ? items::item_checked(static_cast<std::uint32_t>(*id)) : nullptr;
    if (item == nullptr || *count <= 0) continue;
    // A stack limit of 0 counts as 1, so a slot that is filled holds at least one item. A count of
    // 500 for an item that stacks to 99 becomes 99.
    inventory[k] = {static_cast<std::uint32_t>(*id),
                    std::min(*count, static_cast<std::int32_t>(std::max<std::uint32_t>(item->max_stack, 1)))};
  }
  return true;
}

// The member as a number when present, else `fallback`.
Checked<double> optional_number(const JsonObject& record, std::string_view name, double fallback) {
  if (!record.has(name)) return fallback;
  return record.get_number(name);
}

Checked<std::int32_t> optional_int(const JsonObject& record, std::string_view name, std::int32_t fallback) {
  if (!record.has(name)) return fallback;
  return record.get_int(name);
}

Checked<bool> optional_bool(const JsonObject& record, std::string_view name) {
  if (!record.has(name)) return false;
  return record.get_bool(name);
}

// The player's members after the areas, into `s`; the first failure's
// message otherwise.
Checked<bool> read_player(SavedWorld& s, const JsonObject& record) {
  // Made before the reading starts, so from here on apply_save_record replaces the whole
  // inventory, even when a later member fails.
  s.inventory.emplace();
  if (const Checked<bool> read = read_inventory(*s.inventory, record); !read) return read.error();
  std::string_view level_text = "world";
  if (record.has("level")) {
    const Checked<std::string_view> text = record.get_str("level");
    if (!text) return text.error();
    level_text = *text;
  }
  const std::optional<Level> level = parse_dungeon_key(level_text);
  if (!level) return std::string("no such level");
  s.level = *level;
  // The dungeon the player stands in is made here too.
  if (level->dungeon && !(*s.dungeons)[*level->dungeon]) {
    (*s.dungeons)[*level->dungeon].emplace(dungeon::generate(s.overworld->seed, *level->dungeon));
  }
  // Each member is stored as soon as it is read, so a failure keeps those before it. The position
  // is required; the members after it have fallbacks.
  SavedWorld::Player& p = s.player;
  const Checked<double> px = record.get_number("px");
  if (!px) return px.error();
  p.px = *px;
  const Checked<double> py = record.get_number("py");
  if (!py) return py.error();
  p.py = *py;
  const Checked<double> rx = optional_number(record, "rx", 0);
  if (!rx) return rx.error();
  p.rx = *rx;
  const Checked<double> ry = optional_number(record, "ry", 0);
  if (!ry) return ry.error();
  p.ry = *ry;
  const Checked<std::int32_t> max_health = optional_int(record, "maxHealth", 10);
  if (!max_health) return max_health.error();
  // At least 1, which also keeps the bounds of the clamp below in order, as std::clamp requires.
  p.max_health = std::max(*max_health, 1);
  const Checked<std::int32_t> health = optional_int(record, "health", *p.max_health);
  if (!health) return health.error();
  // With a maximum of 10, a health of 25 becomes 10 and -3 becomes 0. A missing health means full
  // health.
  p.health = std::clamp(*health, 0, *p.max_health);
  const Checked<std::int32_t> armor = optional_int(record, "armor", 0);
  if (!armor) return armor.error();
  p.armor = *armor > 0 && items::item_checked(static_cast<std::uint32_t>(*armor)) != nullptr ? *armor : 0;
  const Checked<std::int32_t> selected = optional_int(record, "selected", 0);
  if (!selected) return selected.error();
  // The unsigned comparison covers negative values too: -1 turns into 4294967295, fails the test
  // and selects slot 0.
  p.selected = static_cast<std::uint32_t>(*selected) < 36 ? static_cast<std::uint64_t>(*selected) : 0;
  const Checked<bool> friendly_fire = optional_bool(record, "friendlyFire");
  if (!friendly_fire) return friendly_fire.error();
  p.friendly_fire = *friendly_fire;
  const Checked<bool> hint_seen = optional_bool(record, "hintSeen");
  if (!hint_seen) return hint_seen.error();
  p.hint_seen = *hint_seen;
  return true;
}

// An empty optional leaves the target as it is, which is what lets a partly read record be applied
// without wiping the rest of the game's state.
template <class T>
void take(std::optional<T>& from, T& into) {
  if (from) into = std::move(*from);
}

}  // namespace

// The index matters for kind 1 alone. For indexes 0 to 2 the text reads back to the same area
// through parse_dungeon_key.
std::string area_name(std::uint8_t kind, std::uint64_t index) {
  return kind == 1 ? "dungeon" + std::to_string(index) : "world";
}

std::string level_name(const Level& level) { return area_name(level.dungeon ? 1 : 0, level.dungeon.value_or(0)); }

// Text that does not start with "dungeon" means the overworld, so "cave" is no error. "dungeon2"
// and "dungeon+02" both give dungeon 2, while "dungeon", "dungeon-1" and "dungeon3" give nothing.
std::optional<Level> parse_dungeon_key(std::string_view text) {
  constexpr std::string_view kPrefix = "dungeon";
  if (!text.starts_with(kPrefix)) return Level::world();
  std::string_view rest = text.substr(kPrefix.size());
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // A run of digits too long for 64 bits comes back from from_chars as an error rather than a
  // wrapped value.
  if (error != std::errc() || end != rest.data() + rest.size() || value >= 3) return std::nullopt;
  return Level::in_dungeon(static_cast<std::uint8_t>(value));
}

// Reads x, y and tile id in threes; one or two values left at the end are ignored, so seven values
// make two edits. An id outside the item table skips its cell, while a value that is not a number
// stops the reading with the earlier edits already in the map.
Checked<bool> read_edits(jmap::EditMap& edits, const gson::Array& values) {
  for (std::size_t i = 0; i + 2 < values.size(); i += 3) {
    const Checked<std::int32_t> x = low_int(values[i]);
    if (!x) return x.error();
    const Checked<std::int32_t> y = low_int(values[i + 1]);
    if (!y) return y.error();
    const Checked<std::int32_t> id = low_int(values[i + 2]);
    if (!id) return id.error();
    if (*id < 0 || *id >= static_cast<std::int32_t>(items::kIds)) continue;
    edits.put(jmap::cell_key(*x, *y), *id);
  }
  return true;
}

RecordCopy record_copy(const WorldGame& w) {
  RecordCopy r;
  // A guest in the party's world saves its own world, set aside on joining, and not the leader's.
  // Health, armor and inventory still come from the running game.
  const bool away = w.in_party_world && w.own_world;
  const world::Overworld& overworld = away ? *w.own_world : w.overworld;
  const DungeonSlots& dungeons = away && w.own_dungeons ? *w.own_dungeons : w.dungeons;
  if (away) {
    // The position in the party's world means nothing in the guest's own, so the record places the
    // player in the middle of column 0 at surface height.
    r.level = "world";
    r.px = 0.5;
    r.py = static_cast<double>(world::surface_height(*w.own_world, 0));
  } else {
    r.level = level_name(w.level);
    r.px = w.px;
    r.py = w.py;
  }
  r.rx = w.rx;
  r.ry = w.ry;
  r.health = w.health;
  r.max_health = w.max_health;
  r.armor = w.armor;
  r.selected = w.selected;
  r.friendly_fire = w.friendly_fire;
  // More than 12 of play time counts as having seen the hint, even if the flag was never set.
  r.hint_seen = w.hint_seen || w.play_time > 12;
  r.inventory = w.inventory;
  r.seed = overworld.seed;
  r.cleared = overworld.cleared;
  r.edits = overworld.edits();
  for (std::size_t k = 0; k < dungeons.size(); ++k) {
    if (dungeons[k]) r.dungeons[k] = RecordCopy::DungeonCopy{dungeons[k]->edits(), dungeons[k]->boss_defeated};
  }
  return r;
}

JsonObject write_record(const RecordCopy& r) {
  JsonObject out;
  // read_save_record takes a version above 1 and treats a lower one as no record.
  out.add_int("v", 2);
  out.add_long("seed", r.seed);
  out.add_str("level", r.level);
  out.add_double("px", r.px);
  out.add_double("py", r.py);
  out.add_double("rx", r.rx);
  out.add_double("ry", r.ry);
  // hurt leaves a dead player at 0 health and the record holds no death timer, so a save made
  // while dead loads with 1 health.
  out.add_int("health", std::max(r.health, 1));
  out.add_int("maxHealth", r.max_health);
  out.add_int("armor", r.armor);
  out.add_usize("selected", r.selected);
  out.add_bool("friendlyFire", r.friendly_fire);
  out.add_bool("hintSeen", r.hint_seen);
  gson::Array inventory;
  inventory.reserve(72);
  for (const auto& [id, count] : r.inventory) {
    inventory.push_back(number(static_cast<std::int32_t>(id)));
    inventory.push_back(number(count));
  }
  out.add_array("inventory", std::move(inventory));
  out.add_array("edits", jmap::edits_array(r.edits));
  gson::Array cleared;
  for (const bool c : r.cleared) cleared.push_back(number(c ? 1 : 0));
  out.add_array("cleared", std::move(cleared));
  gson::Array slots;
  for (const std::optional<RecordCopy::DungeonCopy>& d : r.dungeons) {
    JsonObject entry;
    if (d) {
      entry.add_array("edits", jmap::edits_array(d->edits));
      entry.add_bool("boss", d->boss_defeated);
    }
    // Pushed for a missing dungeon as well, because the place in the list is the dungeon's index.
    slots.push_back(Value::object(std::move(entry)));
  }
  out.add_array("dungeons", std::move(slots));
  return out;
}

JsonObject save_record(const WorldGame& world) { return write_record(record_copy(world)); }

// A record without a seed or version, or with an old version, gives an empty result and no
// failure, which changes nothing when applied. areas_read and complete mark how far a real record
// got.
SavedWorld read_save_record(const JsonObject& record) {
  SavedWorld s;
  if (!record.has("seed") || !record.has("v")) return s;
  const Checked<std::int64_t> version = record.get_long("v");
  if (!version) {
    s.failure = version.error();
    return s;
  }
  if (static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*version))) <= 1) return s;
  const Checked<std::int64_t> seed = record.get_long("seed");
  if (!seed) {
    s.failure = seed.error();
    return s;
  }
  const auto failed = [&s](const std::string& error) {
    s.failure = error;
    return s;
  };
  // Placed in the result before its flags and edits are read, so a failure in those still hands
  // over a world of this seed.
  world::Overworld& overworld = s.overworld.emplace(*seed);
  if (const Checked<bool> read = read_cleared(overworld, record); !read) return failed(read.error());
  if (record.has("edits")) {
    const Checked<const gson::Array*> edits = record.get_array("edits");
    if (!edits) return failed(edits.error());
    if (const Checked<bool> read = read_edits(overworld.edits_mut(), **edits); !read) return failed(read.error());
  }
  if (const Checked<bool> read = read_dungeons(s.dungeons.emplace(), *seed, record); !read) return failed(read.error());
  s.areas_read = true;
  if (const Checked<bool> read = read_player(s, record); !read) return failed(read.error());
  s.complete = true;
  return s;
}

Checked<bool> apply_save_record(WorldGame& w, SavedWorld saved) {
  take(saved.overworld, w.overworld);
  take(saved.dungeons, w.dungeons);
  if (saved.areas_read) {
    // The areas' simulations and liquids belonged to the world replaced.
    w.sims.clear();
    w.liquids.clear();
  }
  if (saved.inventory) {
    w.inventory = *saved.inventory;
    w.inventory_changed = true;
  }
  // The area is set once the worlds are in place, and the position is taken after it so that the
  // record's coordinates are the last ones written.
  if (saved.level) w.set_level(*saved.level);
  take(saved.player.px, w.px);
  take(saved.player.py, w.py);
  take(saved.player.rx, w.rx);
  take(saved.player.ry, w.ry);
  take(saved.player.max_health, w.max_health);
  take(saved.player.health, w.health);
  take(saved.player.armor, w.armor);
  take(saved.player.selected, w.selected);
  take(saved.player.friendly_fire, w.friendly_fire);
  take(saved.player.hint_seen, w.hint_seen);
  // Reported after the parts were taken, so the caller gets the message while the game already
  // holds what could be read. The position checks below are skipped then.
  if (saved.failure) return *saved.failure;
  if (!saved.complete) return true;
  // A hand-made file may put the player or the way back off the world.
  const auto on_world = [&w](double x, double y) {
    // The bound on x keeps it within 32-bit cell numbers. Vertically the player may be up to 64
    // rows above or below the area.
    return std::isfinite(x) && std::isfinite(y) && std::abs(x) < 2147483647.0 && y > -64 &&
           y < w.area().height() + 64;
  };
  if (!on_world(w.rx, w.ry)) {
    w.rx = 0;
    w.ry = 0;
  }
  // The order matters: collides is asked about a position already known to be on the world.
  if (!on_world(w.px, w.py) || w.collides(w.px, w.py)) w.respawn();
  // Makes follow_camera jump to the player on the next frame instead of gliding there from the old
  // place.
  w.camera_placed = false;
  return true;
}

Checked<bool> load_save_record(WorldGame& w, const JsonObject& record) {
  return apply_save_record(w, read_save_record(record));
}

}  // namespace dori_world::world_game
