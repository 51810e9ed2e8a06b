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

void write_record(const WorldGame& w, JsonObject& out, std::string_view level, double px, double py,
                  const world::Overworld& overworld, const DungeonSlots& dungeons) {
  out.add_int("v", 2);
  out.add_long("seed", overworld.seed);
  out.add_str("level", level);
  out.add_double("px", px);
  out.add_double("py", py);
  out.add_double("rx", w.rx);
  out.add_double("ry", w.ry);
  out.add_int("health", std::max(w.health, 1));
  out.add_int("maxHealth", w.max_health);
  out.add_int("armor", w.armor);
  out.add_usize("selected", w.selected);
  out.add_bool("friendlyFire", w.friendly_fire);
  out.add_bool("hintSeen", w.hint_seen || w.play_time > 12);
  gson::Array inventory;
  inventory.reserve(72);
  for (const auto& [id, count] : w.inventory) {
    inventory.push_back(number(static_cast<std::int32_t>(id)));
    inventory.push_back(number(count));
  }
  out.add_array("inventory", std::move(inventory));
  out.add_array("edits", jmap::edits_array(overworld.edits()));
  gson::Array cleared;
  for (const bool c : overworld.cleared) cleared.push_back(number(c ? 1 : 0));
  out.add_array("cleared", std::move(cleared));
  gson::Array slots;
  for (const std::optional<dungeon::Dungeon>& d : dungeons) {
    JsonObject entry;
    if (d) {
      entry.add_array("edits", jmap::edits_array(d->edits()));
      entry.add_bool("boss", d->boss_defeated);
    }
    slots.push_back(Value::object(std::move(entry)));
  }
  out.add_array("dungeons", std::move(slots));
}

Checked<std::int32_t> low_int(const Value& v) {
  const Checked<std::int64_t> n = v.as_long();
  if (!n) return n.error();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*n)));
}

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

Checked<bool> read_dungeons(WorldGame& w, const JsonObject& record) {
  w.dungeons = {};
  if (!record.has("dungeons")) return true;
  const Checked<const gson::Array*> list = record.get_array("dungeons");
  if (!list) return list.error();
  for (std::size_t k = 0; k < 3 && k < (*list)->size(); ++k) {
    const JsonObject* entry = (**list)[k].as<JsonObject>();
    if (entry == nullptr) return "not an object: " + (**list)[k].debug();
    if (!entry->has("edits")) continue;
    const Checked<const gson::Array*> edits = entry->get_array("edits");
    if (!edits) return edits.error();
    dungeon::Dungeon& d = w.ensure_dungeon(static_cast<std::uint8_t>(k));
    if (const Checked<bool> read = read_edits(d.edits_mut(), **edits); !read) return read.error();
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
Checked<bool> read_inventory(WorldGame& w, const JsonObject& record) {
  w.inventory = {};
  w.inventory_changed = true;
  if (!record.has("inventory")) return true;
  const Checked<const gson::Array*> list = record.get_array("inventory");
  if (!list) return list.error();
  const gson::Array& values = **list;
  for (std::size_t k = 0; k < w.inventory.size() && 2 * k + 1 < values.size(); ++k) {
    const Checked<std::int32_t> id = low_int(values[2 * k]);
    if (!id) return id.error();
    const Checked<std::int32_t> count = low_int(values[2 * k + 1]);
    if (!count) return count.error();
    const items::Item* item = *id > 0 ? items::item_checked(static_cast<std::uint32_t>(*id)) : nullptr;
    if (item == nullptr || *count <= 0) continue;
    w.inventory[k] = {static_cast<std::uint32_t>(*id),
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

}  // namespace

std::string area_name(std::uint8_t kind, std::uint64_t index) {
  return kind == 1 ? "dungeon" + std::to_string(index) : "world";
}

std::string level_name(const Level& level) { return area_name(level.dungeon ? 1 : 0, level.dungeon.value_or(0)); }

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
  if (error != std::errc() || end != rest.data() + rest.size() || value >= 3) return std::nullopt;
  return Level::in_dungeon(static_cast<std::uint8_t>(value));
}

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

void write_save(const WorldGame& world, JsonObject& out, std::string_view level, double px, double py) {
  write_record(world, out, level, px, py, world.overworld, world.dungeons);
}

JsonObject save_record(const WorldGame& world) {
  JsonObject out;
  if (world.in_party_world && world.own_world) {
    const auto spawn = static_cast<double>(world::surface_height(*world.own_world, 0));
    write_record(world, out, "world", 0.5, spawn, *world.own_world,
                 world.own_dungeons ? *world.own_dungeons : world.dungeons);
  } else {
    write_save(world, out, level_name(world.level), world.px, world.py);
  }
  return out;
}

Checked<bool> load_save_record(WorldGame& w, const JsonObject& record) {
  if (!record.has("seed") || !record.has("v")) return true;
  const Checked<std::int64_t> version = record.get_long("v");
  if (!version) return version.error();
  if (static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*version))) <= 1) return true;
  const Checked<std::int64_t> seed = record.get_long("seed");
  if (!seed) return seed.error();
  w.overworld = world::Overworld(*seed);
  if (const Checked<bool> read = read_cleared(w.overworld, record); !read) return read.error();
  if (record.has("edits")) {
    const Checked<const gson::Array*> edits = record.get_array("edits");
    if (!edits) return edits.error();
    if (const Checked<bool> read = read_edits(w.overworld.edits_mut(), **edits); !read) return read.error();
  }
  if (const Checked<bool> read = read_dungeons(w, record); !read) return read.error();
  // The areas' simulations and liquids belonged to the world replaced.
  w.sims.clear();
  w.liquids.clear();
  if (const Checked<bool> read = read_inventory(w, record); !read) return read.error();
  std::string_view level_text = "world";
  if (record.has("level")) {
    const Checked<std::string_view> text = record.get_str("level");
    if (!text) return text.error();
    level_text = *text;
  }
  const std::optional<Level> level = parse_dungeon_key(level_text);
  if (!level) return std::string("no such level");
  w.set_level(*level);
  const Checked<double> px = record.get_number("px");
  if (!px) return px.error();
  w.px = *px;
  const Checked<double> py = record.get_number("py");
  if (!py) return py.error();
  w.py = *py;
  const Checked<double> rx = optional_number(record, "rx", 0);
  if (!rx) return rx.error();
  w.rx = *rx;
  const Checked<double> ry = optional_number(record, "ry", 0);
  if (!ry) return ry.error();
  w.ry = *ry;
  const Checked<std::int32_t> max_health = optional_int(record, "maxHealth", 10);
  if (!max_health) return max_health.error();
  w.max_health = std::max(*max_health, 1);
  const Checked<std::int32_t> health = optional_int(record, "health", w.max_health);
  if (!health) return health.error();
  w.health = std::clamp(*health, 0, w.max_health);
  const Checked<std::int32_t> armor = optional_int(record, "armor", 0);
  if (!armor) return armor.error();
  w.armor = *armor > 0 && items::item_checked(static_cast<std::uint32_t>(*armor)) != nullptr ? *armor : 0;
  const Checked<std::int32_t> selected = optional_int(record, "selected", 0);
  if (!selected) return selected.error();
  w.selected = static_cast<std::uint32_t>(*selected) < 36 ? static_cast<std::uint64_t>(*selected) : 0;
  const Checked<bool> friendly_fire = optional_bool(record, "friendlyFire");
  if (!friendly_fire) return friendly_fire.error();
  w.friendly_fire = *friendly_fire;
  const Checked<bool> hint_seen = optional_bool(record, "hintSeen");
  if (!hint_seen) return hint_seen.error();
  w.hint_seen = *hint_seen;
  // A hand-made file may put the player or the way back off the world.
  const auto on_world = [&w](double x, double y) {
    return std::isfinite(x) && std::isfinite(y) && std::abs(x) < 2147483647.0 && y > -64 &&
           y < w.area().height() + 64;
  };
  if (!on_world(w.rx, w.ry)) {
    w.rx = 0;
    w.ry = 0;
  }
  if (!on_world(w.px, w.py) || w.collides(w.px, w.py)) w.respawn();
  w.camera_placed = false;
  return true;
}

}  // namespace dori_world::world_game
