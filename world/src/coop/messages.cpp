#include "dori/world/coop/messages.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <unordered_set>

#include "dori/world/audio/audio.hpp"
#include "dori/world/coop/host.hpp"
#include "dori/world/coop/readers.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/sim/step.hpp"
#include "dori/world/world_game/party.hpp"
#include "dori/world/world_game/save.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::coop {
namespace {

using world_game::Level;
using world_game::WorldGame;
using Result = gson::Checked<bool>;

constexpr std::int64_t kFarthestEdit = 99'999'999;

std::int32_t low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))); }

gson::Checked<Level> level_of(const gson::JsonObject& m) {
  const auto text = m.get_str("l");
  if (!text) return text.error();
  if (const std::optional<Level> l = world_game::parse_dungeon_key(*text)) return *l;
  return std::string("no such level");
}

std::string own_id(const WorldGame& w) { return (w.host ? w.host->self_id() : std::nullopt).value_or("null"); }

world_game::RemotePlayer& player(WorldGame& w, const std::string& key) {
  return w.players.compute_if_absent(key, [] { return world_game::new_remote_player(); });
}

// The state applied to the player of `key`; its skin is fetched the first
// time a state names it.
Result apply_state(WorldGame& w, const std::string& key, const gson::JsonObject& state) {
  world_game::RemotePlayer& p = player(w, key);
  const bool asked = p.skin_requested;
  const auto applied = world_game::apply_state(p, state);
  if (!asked && p.skin_requested) world_game::party::fetch_skin(w, std::string(*state.get_str("uuid")));
  return applied;
}

Result set_tile(WorldGame& w, const gson::JsonObject& m, bool host, const std::string& sender) {
  const auto l = level_of(m);
  if (!l) return l.error();
  world_game::Area& area = w.level_area_mut(*l);
  const auto x = m.get_long("x");
  if (!x) return x.error();
  const auto y = m.get_long("y");
  if (!y) return y.error();
  const auto id = m.get_long("id");
  if (!id) return id.error();
  if (std::abs(*x) <= kFarthestEdit) area.set_block(low32(*x), low32(*y), static_cast<std::uint32_t>(low32(*id)));
  if (host) w.link->forward(sender, m);
  return true;
}

Result mobs(WorldGame& w, const gson::JsonObject& m) {
  const auto text = m.get_str("l");
  if (!text) return text.error();
  if (!same_area_name(w.level, *text)) return true;
  const auto rows = m.get_array("m");
  if (!rows) return rows.error();
  sim::Sim& s = w.ensure_sim(w.level);
  std::set<std::int32_t> seen;
  for (const gson::Value& element : **rows) {
    const auto row = as_array(element);
    if (!row) return row.error();
    const gson::Array& r = **row;
    std::array<std::int64_t, 13> ints{};
    std::array<double, 14> nums{};
    for (const std::size_t i : {0U, 1U, 4U, 5U, 6U, 7U, 8U, 11U, 12U}) {
      const auto v = int_at(r, i);
      if (!v) return v.error();
      ints[i] = *v;
    }
    for (const std::size_t i : {2U, 3U, 9U, 10U}) {
      const auto v = number_at(r, i);
      if (!v) return v.error();
      nums[i] = *v;
    }
    if (r.size() > 13) {
      const auto v = number_at(r, 13);
      if (!v) return v.error();
      nums[13] = *v;
    }
    const std::int32_t id = low32(ints[0]);
    seen.insert(id);
    auto it = std::find_if(s.mobs.begin(), s.mobs.end(), [id](const sim::Mob& mob) { return mob.id == id; });
    if (it == s.mobs.end()) {
      s.push_mob(sim::Mob(id, static_cast<std::uint32_t>(low32(ints[1])), nums[2], nums[3]));
      it = s.mobs.end() - 1;
    }
    sim::Mob& mob = *it;
    mob.sync_x = nums[2];
    mob.sync_y = nums[3];
    mob.health = low32(ints[4]);
    mob.max_health = low32(ints[5]);
    mob.facing = low32(ints[6]);
    mob.phase = low32(ints[7]);
    mob.state = low32(ints[8]);
    mob.state_time = nums[9];
    mob.telegraph = nums[10];
    mob.on_ground = ints[11] == 1;
    if (ints[12] == 1) mob.hurt_timer = 0.18;
    if (r.size() > 13) mob.heat = nums[13];
    if (mob.kind > 19) {
      s.boss_active = 1;
      s.boss_id = mob.id;
    }
  }
  const auto gone = std::remove_if(s.mobs.begin(), s.mobs.end(), [&](const sim::Mob& mob) { return !seen.contains(mob.id); });
  if (gone != s.mobs.end()) {
    s.mobs.erase(gone, s.mobs.end());
    ++s.generation;
  }
  if (!seen.contains(s.boss_id)) s.boss_active = 0;
  return true;
}

Result projectile(WorldGame& w, const gson::JsonObject& m) {
  const auto text = m.get_str("l");
  if (!text) return text.error();
  if (!same_area_name(w.level, *text)) return true;
  const auto values = m.get_array("p");
  if (!values) return values.error();
  std::array<double, 10> v{};
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i == 0 || i == 5) {
      const auto n = int_at(**values, i);
      if (!n) return n.error();
      v[i] = static_cast<double>(*n);
      continue;
    }
    const auto n = number_at(**values, i);
    if (!n) return n.error();
    v[i] = *n;
  }
  sim::Projectile p;
  p.kind = static_cast<std::uint32_t>(static_cast<std::int64_t>(v[0]));
  p.x = v[1];
  p.y = v[2];
  p.vx = v[3];
  p.vy = v[4];
  p.damage = static_cast<std::int32_t>(v[5]);
  p.hostile = v[6] == 1;
  p.homing = v[7] == 1;
  p.gravity = v[8];
  p.ttl = v[9];
  w.ensure_sim(w.level).projectiles.push_back(p);
  return true;
}

Result arrow(WorldGame& w, const gson::JsonObject& m) {
  const auto l = level_of(m);
  if (!l) return l.error();
  const auto values = m.get_array("p");
  if (!values) return values.error();
  std::array<double, 4> v{};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto n = number_at(**values, i);
    if (!n) return n.error();
    v[i] = *n;
  }
  const auto damage = int_at(**values, 4);
  if (!damage) return damage.error();
  sim::Projectile p;
  p.x = v[0];
  p.y = v[1];
  p.vx = v[2];
  p.vy = v[3];
  p.gravity = 4;
  p.ttl = 4;
  p.kind = 5;
  p.damage = low32(*damage);
  sim::add_projectile(w.ensure_sim(*l), w, p);
  return true;
}

Result hit(WorldGame& w, shared::Shared& shared, const gson::JsonObject& m) {
  const auto text = m.get_str("l");
  if (!text) return text.error();
  const std::optional<Level> l = world_game::parse_dungeon_key(*text);
  if (!l || !same_area_name(*l, *text)) return true;
  const auto s = w.sims.find(l->key());
  if (s == w.sims.end()) return true;
  const auto id = m.get_int("id");
  if (!id) return id.error();
  const auto damage = m.get_int("dmg");
  if (!damage) return damage.error();
  const auto direction = m.get_number("dir");
  if (!direction) return direction.error();
  sim::damage_mob(s->second, w, shared, *id, *damage, *direction);
  return true;
}

Result pvp(WorldGame& w, shared::Shared& shared, const gson::JsonObject& m, bool host) {
  if (!w.friendly_fire) return true;
  const auto to = m.get_str("to");
  if (!to) return to.error();
  if (host && *to != own_id(w)) {
    w.link->send_to(*to, m);
    return true;
  }
  const auto damage = m.get_int("dmg");
  if (!damage) return damage.error();
  const auto x = m.get_number("x");
  if (!x) return x.error();
  w.hurt(shared, *damage, *x);
  return true;
}

Result loot(WorldGame& w, shared::Shared& shared, const gson::JsonObject& m) {
  const auto items = m.get_array("items");
  if (!items) return items.error();
  for (std::size_t i = 0; i + 1 < (*items)->size(); i += 2) {
    const auto id = int_at(**items, i);
    if (!id) return id.error();
    const auto count = int_at(**items, i + 1);
    if (!count) return count.error();
    w.pick_up(shared, static_cast<std::uint32_t>(low32(*id)), low32(*count));
  }
  return true;
}

Result drop(WorldGame& w, const gson::JsonObject& m, bool host, const std::string& sender) {
  const auto pid = m.get_long("pid");
  if (!pid) return pid.error();
  const auto area = m.get_str("l");
  if (!area) return area.error();
  const auto id = m.get_long("id");
  if (!id) return id.error();
  const auto count = m.get_long("n");
  if (!count) return count.error();
  std::array<double, 4> v{};
  const std::array<std::string_view, 4> names = {"x", "y", "vx", "vy"};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto n = m.get_number(names[i]);
    if (!n) return n.error();
    v[i] = *n;
  }
  if (*id >= 1 && *id <= 255 && items::item_checked(static_cast<std::uint32_t>(*id)) != nullptr) {
    world_game::Drop d;
    d.level = std::string(*area);
    d.party_id = *pid;
    d.x = v[0];
    d.y = v[1];
    d.vx = v[2];
    d.vy = v[3];
    d.age = 0;
    d.delay = 0.4;
    d.item = static_cast<std::uint32_t>(*id);
    d.count = static_cast<std::uint32_t>(std::max<std::int64_t>(*count, 0));
    w.push_dropped(std::move(d));
  }
  if (host) w.link->forward(sender, m);
  return true;
}

Result took(WorldGame& w, const gson::JsonObject& m, bool host, const std::string& sender) {
  const auto pid = m.get_long("pid");
  if (!pid) return pid.error();
  const auto it = std::find_if(w.drops.begin(), w.drops.end(), [&](const world_game::Drop& d) { return d.party_id == *pid; });
  if (it != w.drops.end()) w.drops.erase(it);
  if (host) w.link->forward(sender, m);
  return true;
}

// The own entry is skipped in whatever form the relay wrote the key the host
// lists this player under: ids match without their dashes and case, as the
// host's departure check matches them.
Result everyone(WorldGame& w, const gson::JsonObject& m) {
  const std::string own = jmap::member_id(own_id(w));
  const auto list = m.get_array("p");
  if (!list) return list.error();
  std::unordered_set<std::string> seen;
  for (const gson::Value& element : **list) {
    const auto entry = as_object(element);
    if (!entry) return entry.error();
    const auto uuid = (*entry)->get_str("uuid");
    if (!uuid) return uuid.error();
    const std::string key(*uuid);
    if (jmap::member_id(key) == own) continue;
    seen.insert(key);
    world_game::RemotePlayer& p = player(w, key);
    if ((*entry)->has("name")) {
      const auto name = (*entry)->get_str("name");
      if (!name) return name.error();
      p.name = std::string(*name);
    }
    const auto applied = apply_state(w, key, **entry);
    if (!applied) return applied.error();
  }
  jmap::retain_players(w.players, seen);
  return true;
}

Result boss_dead(WorldGame& w, shared::Shared& shared, const gson::JsonObject& m) {
  const auto d = m.get_long("d");
  if (!d) return d.error();
  if (*d >= 3 || *d < 0) return std::string("no such dungeon");
  const auto k = static_cast<std::uint8_t>(*d);
  const dungeon::Dungeon& dungeon = w.ensure_dungeon(k);
  w.boss_defeated(shared, k, dungeon.boss_x, dungeon.boss_y - 2);
  return true;
}

}  // namespace

gson::Checked<bool> handle_message(WorldGame& w, shared::Shared& shared, gson::JsonObject message) {
  const auto kind = message.get_str("t");
  if (!kind) return kind.error();
  const std::string t(*kind);
  std::string sender;
  if (message.has("_from")) {
    const auto from = message.get_str("_from");
    if (!from) return from.error();
    sender = std::string(*from);
  }
  const bool host = w.link && w.link->is_host();
  if (t == "me") {
    message.add_string("uuid", sender);
    return apply_state(w, sender, message);
  }
  if (t == "set") return set_tile(w, message, host, sender);
  if (t == "sim") return mobs(w, message);
  if (t == "proj") return projectile(w, message);
  if (t == "shoot") return arrow(w, message);
  if (t == "hit") return hit(w, shared, message);
  if (t == "pvp") return pvp(w, shared, message, host);
  if (t == "say") {
    const auto text = message.get_str("text");
    if (!text) return text.error();
    w.show_status(*text);
    return true;
  }
  if (t == "loot") return loot(w, shared, message);
  if (t == "drop") return drop(w, message, host, sender);
  if (t == "took") return took(w, message, host, sender);
  if (t == "hello") {
    if (host) w.link->send_to(sender, w.world_state());
    return true;
  }
  if (t == "rules") {
    const auto ff = message.get_bool("ff");
    if (!ff) return ff.error();
    w.friendly_fire = *ff;
    w.show_status(std::string("Friendly fire ") + (*ff ? "on" : "off"));
    return true;
  }
  if (t == "_join") {
    const auto name = message.get_str("name");
    if (!name) return name.error();
    player(w, sender).name = std::string(*name);
    w.show_status(std::string(*name) + " joined your world");
    audio::play_sound(shared.audio, "level", 1, 1);
    if (w.link) w.link->send_to(sender, w.world_state());
    return true;
  }
  if (t == "_leave") {
    if (const std::optional<world_game::RemotePlayer> gone = w.players.remove(sender)) {
      w.show_status((gone->name.empty() ? std::string("A player") : gone->name) + " left");
    }
    return true;
  }
  if (t == "welcome") return w.apply_world_state(shared, message);
  if (t == "players") return everyone(w, message);
  if (t == "boss_dead") return boss_dead(w, shared, message);
  return true;
}

}  // namespace dori_world::coop
