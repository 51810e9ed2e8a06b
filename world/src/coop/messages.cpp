#include "dori/world/coop/messages.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dori/utf8.hpp"
#include "dori/world/audio/audio.hpp"
#include "dori/world/coop/guest_rules.hpp"
#include "dori/world/coop/host.hpp"
#include "dori/world/coop/readers.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/sim/step.hpp"
#include "dori/world/world_game/draw.hpp"
#include "dori/world/world_game/party.hpp"
#include "dori/world/world_game/save.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::coop {
namespace {

using world_game::Level;
using world_game::RemotePlayer;
using world_game::WorldGame;
using Result = gson::Checked<bool>;

constexpr std::int64_t kFarthestEdit = 99'999'999;
// The most mob rows one "sim" of an honest host holds: a dungeon's rooms
// have at most 30 spawn points besides the boss, its minions and crystals;
// the overworld spawns at most one hostile mob more than it has players,
// and each of the 17 players a host takes has at most three camps or
// villages of up to 6 people near it, under 330 in all.
constexpr std::size_t kMostMobRows = 512;
// The longest a host's projectile flies, in seconds: the game's own fly
// 7 at most (a boss's homing orb).
constexpr double kLongestFlight = 8;
// The most projectiles one area holds on a guest: an honest host's
// kMostMobRows mobs shoot at most once every 1.6 s, each shot flying 4 s
// (about 1,300 at once), besides its traps' and boss's few.
constexpr std::size_t kMostProjectiles = 2048;
// Drops lie for 300 s: a game leaves a few hundred about; a peer's drops
// past this are refused.
constexpr std::size_t kMostDrops = 4096;
// The longest "say" in characters: a line of the game's chat; the host's
// own messages are far shorter.
constexpr std::size_t kLongestSay = 256;

std::string own_id(const WorldGame& w) { return (w.host ? w.host->self_id() : std::nullopt).value_or("null"); }

RemotePlayer& player(WorldGame& w, const std::string& key) {
  return w.players.compute_if_absent(key, [] { return world_game::new_remote_player(); });
}

// The state applied to the player of `key`, its place through `bound`
// when there is one; its skin is asked for the first time a state names
// it.
Result apply_state(WorldGame& w, const std::string& key, const gson::JsonObject& state,
                   const world_game::PlaceBound& bound = nullptr) {
  RemotePlayer& p = player(w, key);
  const bool asked = p.skin_requested;
  const auto applied = world_game::apply_state(p, state, bound);
  if (!asked && p.skin_requested) world_game::party::fetch_skin(w, std::string(*state.get_str("uuid")));
  return applied;
}

Place place_of(std::pair<double, double> at) { return {at.first, at.second}; }

// A gate a guest's player may go through into another area: the cell it
// is used at and where the game puts a player that went through it.
struct Passage {
  dungeon::Cell gate;
  std::vector<Place> arrivals;
};

// The gates of the area the guest's player stood in that lead into area
// `l`: from the overworld dungeon k's gate, into its entrance; from a
// dungeon the gate beside its entrance and the one its beaten boss left,
// back where the guest went in, else beside the dungeon's overworld gate.
// No gate leads from a dungeon into another.
std::vector<Passage> passages(WorldGame& w, const RemotePlayer& p, const Level& l) {
  const std::optional<Level> from = world_game::parse_dungeon_key(p.level);
  if (!from || *from == l || (from->dungeon && l.dungeon)) return {};
  if (l.dungeon) {
    const auto [gx, gy] = world_game::gate_cell(w.overworld, *l.dungeon);
    return {{{gx, gy}, {place_of(w.spawn_place(l))}}};
  }
  const std::uint8_t k = *from->dungeon;
  std::vector<Place> out_at;
  if (p.budget.world_place) out_at.push_back(place_of(*p.budget.world_place));
  out_at.push_back(place_of(world_game::gate_exit(w.overworld, k)));
  const dungeon::Dungeon& d = w.ensure_dungeon(k);
  std::vector<Passage> out;
  for (const dungeon::Cell gate : {d.entrance_gate(), d.boss_gate()}) {
    if (d.get(gate.x, gate.y) == world_game::draw::kGate) out.push_back({gate, out_at});
  }
  return out;
}

// Where the host takes the guest's player to be when it reports `claim` in
// area `l`, `seconds` after its last report: there when the player could
// be by then, from where it stood or where the game puts a player without
// its walking there (back to life at the area's spawn; new to the area,
// out of a gate of its area it could reach from where it stood); else as
// far toward it as the player could go from where it stood or, new to the
// area, from the nearest of those places. None when it could reach no
// gate into `l`: it stays in its area. Its first report is where it
// joined.
std::optional<Place> guest_place(WorldGame& w, const RemotePlayer& p, const Level& l, Place claim, double seconds) {
  if (!p.reported) return claim;
  const Place stood{p.x, p.y};
  const bool stays = p.level == world_game::level_name(l);
  if (stays && reaches(stood, claim, seconds)) return claim;
  std::vector<Place> starts;
  if (stays) {
    starts.push_back(place_of(w.spawn_place(l)));
  } else {
    for (const Passage& through : passages(w, p, l)) {
      if (!reaches_cell(stood, through.gate.x, through.gate.y, seconds)) continue;
      starts.insert(starts.end(), through.arrivals.begin(), through.arrivals.end());
    }
    if (starts.empty()) return std::nullopt;
  }
  if (std::any_of(starts.begin(), starts.end(), [&](Place from) { return reaches(from, claim, seconds); })) return claim;
  if (stays) return toward(stood, claim, seconds);
  const auto short_of_claim = [&](Place from) {
    const Place to = toward(from, claim, seconds);
    return std::hypot(to.x - claim.x, to.y - claim.y);
  };
  return toward(*std::min_element(starts.begin(), starts.end(),
                                  [&](Place a, Place b) { return short_of_claim(a) < short_of_claim(b); }),
                claim, seconds);
}

// A message a guest sent, as the host checks it: who sent it and where
// that player stands.
struct FromGuest {
  const std::string& sender;
  RemotePlayer& player;
  bool within(std::string_view level_text, double x, double y) const {
    return within_reach(player, level_text, x, y);
  }
};

std::string too_far() { return "out of reach"; }

// The tile change of a "set": the host passes on what it took, made anew
// from the members it read.
Result set_tile(WorldGame& w, const gson::JsonObject& m, const FromGuest* guest) {
  const auto l = area_member(m, "l");
  if (!l) return l.error();
  const auto x = integer_member(m, "x", kInt32);
  if (!x) return x.error();
  const auto y = integer_member(m, "y", kInt32);
  if (!y) return y.error();
  const auto id = integer_member(m, "id", kUint32);
  if (!id) return id.error();
  if (guest && !guest->within(world_game::level_name(*l), static_cast<double>(*x), static_cast<double>(*y))) {
    return too_far();
  }
  const auto cx = static_cast<std::int32_t>(*x);
  const auto cy = static_cast<std::int32_t>(*y);
  const auto tile = static_cast<std::uint32_t>(*id);
  if (*x >= -kFarthestEdit && *x <= kFarthestEdit) {
    world_game::Area& area = w.level_area_mut(*l);
    // A guest's cell not edited before grows the welcome, which stays a
    // line a joining guest reads; the host's own changes are its world's.
    if (guest && !area.edits().get(jmap::cell_key(cx, cy)) && !w.welcome_takes_another_edit()) {
      return std::string("the world holds no more changes");
    }
    area.set_block(cx, cy, tile);
  }
  if (guest) w.link->forward(guest->sender, world_game::party::edit_message(*l, cx, cy, tile));
  return true;
}

// One mob row of "sim", its integers and numbers by place.
struct MobRow {
  std::array<std::int64_t, 13> ints{};
  std::array<double, 14> nums{};
  bool heat = false;
};

gson::Checked<MobRow> mob_row(const gson::Value& element) {
  const auto row = as_array(element);
  if (!row) return row.error();
  const gson::Array& r = **row;
  MobRow out;
  for (const std::size_t i : {0U, 1U, 4U, 5U, 6U, 7U, 8U, 11U, 12U}) {
    const auto v = integer_element(r, i, i == 1 ? kUint32 : kInt32);
    if (!v) return v.error();
    out.ints[i] = *v;
  }
  for (const std::size_t i : {2U, 3U, 9U, 10U}) {
    const auto v = number_element(r, i, kWorldReach);
    if (!v) return v.error();
    out.nums[i] = *v;
  }
  if (r.size() > 13) {
    const auto v = number_element(r, 13, kWorldReach);
    if (!v) return v.error();
    out.nums[13] = *v;
    out.heat = true;
  }
  return out;
}

Result mobs(WorldGame& w, const gson::JsonObject& m) {
  const auto text = m.get_str("l");
  if (!text) return text.error();
  if (!same_area_name(w.level, *text)) return true;
  const auto rows = m.get_array("m");
  if (!rows) return rows.error();
  if ((*rows)->size() > kMostMobRows) return "too many mobs: " + std::to_string((*rows)->size());
  sim::Sim& s = w.ensure_sim(w.level);
  // Rows find their mob by id through one index, the first mob of an id.
  std::unordered_map<std::int32_t, std::size_t> at;
  at.reserve(s.mobs.size());
  for (std::size_t i = 0; i < s.mobs.size(); ++i) at.emplace(s.mobs[i].id, i);
  std::unordered_set<std::int32_t> seen;
  for (const gson::Value& element : **rows) {
    const auto row = mob_row(element);
    if (!row) return row.error();
    const auto id = static_cast<std::int32_t>(row->ints[0]);
    seen.insert(id);
    auto [place, added] = at.emplace(id, s.mobs.size());
    if (added) s.push_mob(sim::Mob(id, static_cast<std::uint32_t>(row->ints[1]), row->nums[2], row->nums[3]));
    sim::Mob& mob = s.mobs[place->second];
    mob.sync_x = row->nums[2];
    mob.sync_y = row->nums[3];
    mob.health = static_cast<std::int32_t>(row->ints[4]);
    mob.max_health = static_cast<std::int32_t>(row->ints[5]);
    mob.facing = static_cast<std::int32_t>(row->ints[6]);
    mob.phase = static_cast<std::int32_t>(row->ints[7]);
    mob.state = static_cast<std::int32_t>(row->ints[8]);
    mob.state_time = row->nums[9];
    mob.telegraph = row->nums[10];
    mob.on_ground = row->ints[11] == 1;
    if (row->ints[12] == 1) mob.hurt_timer = 0.18;
    if (row->heat) mob.heat = row->nums[13];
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
  const gson::Array& p = **values;
  const auto kind = integer_element(p, 0, kUint32);
  if (!kind) return kind.error();
  std::array<double, 10> v{};
  for (const std::size_t i : {1U, 2U, 3U, 4U, 6U, 7U, 8U, 9U}) {
    const auto n = number_element(p, i, i == 3 || i == 4 ? kFastest : i == 9 ? kLongestFlight : kWorldReach);
    if (!n) return n.error();
    v[i] = *n;
  }
  const auto damage = integer_element(p, 5, kInt32);
  if (!damage) return damage.error();
  sim::Projectile shot;
  shot.kind = static_cast<std::uint32_t>(*kind);
  shot.x = v[1];
  shot.y = v[2];
  shot.vx = v[3];
  shot.vy = v[4];
  shot.damage = static_cast<std::int32_t>(*damage);
  shot.hostile = v[6] == 1;
  shot.homing = v[7] == 1;
  shot.gravity = v[8];
  shot.ttl = v[9];
  std::vector<sim::Projectile>& flying = w.ensure_sim(w.level).projectiles;
  if (flying.size() >= kMostProjectiles) return std::string("too many projectiles");
  flying.push_back(shot);
  return true;
}

// A guest's arrow, made by the host.
Result arrow(WorldGame& w, const gson::JsonObject& m, const FromGuest& guest) {
  const auto l = area_member(m, "l");
  if (!l) return l.error();
  const auto values = m.get_array("p");
  if (!values) return values.error();
  std::array<double, 4> v{};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto n = number_element(**values, i, i < 2 ? kWorldReach : kArrowSpeed);
    if (!n) return n.error();
    v[i] = *n;
  }
  const auto damage = integer_element(**values, 4, {0, strongest_hit()});
  if (!damage) return damage.error();
  if (!guest.within(world_game::level_name(*l), v[0], v[1])) return too_far();
  sim::Projectile p;
  p.x = v[0];
  p.y = v[1];
  p.vx = v[2];
  p.vy = v[3];
  p.gravity = 4;
  p.ttl = 4;
  p.kind = 5;
  p.damage = static_cast<std::int32_t>(*damage);
  sim::add_projectile(w.ensure_sim(*l), w, p);
  return true;
}

// A guest's hit on one of the host's mobs.
Result hit(WorldGame& w, shared::Shared& shared, const gson::JsonObject& m, const FromGuest& guest) {
  const auto text = m.get_str("l");
  if (!text) return text.error();
  const std::optional<Level> l = world_game::parse_dungeon_key(*text);
  if (!l || !same_area_name(*l, *text)) return true;
  const auto s = w.sims.find(l->key());
  if (s == w.sims.end()) return true;
  const auto id = integer_member(m, "id", kInt32);
  if (!id) return id.error();
  const auto damage = integer_member(m, "dmg", {0, strongest_hit()});
  if (!damage) return damage.error();
  const auto direction = number_member(m, "dir", 1);
  if (!direction) return direction.error();
  const auto mob = std::find_if(s->second.mobs.begin(), s->second.mobs.end(),
                                [&](const sim::Mob& each) { return each.id == *id; });
  if (mob != s->second.mobs.end() && !guest.within(*text, mob->x, mob->y)) return too_far();
  sim::damage_mob(s->second, w, shared, static_cast<std::int32_t>(*id), static_cast<std::int32_t>(*damage), *direction);
  return true;
}

Result pvp(WorldGame& w, shared::Shared& shared, const gson::JsonObject& m, const FromGuest* guest) {
  if (!w.friendly_fire) return true;
  const auto to = m.get_str("to");
  if (!to) return to.error();
  const auto damage = integer_member(m, "dmg", {0, guest ? strongest_hit() : INT32_MAX});
  if (!damage) return damage.error();
  const auto x = number_member(m, "x", kWorldReach);
  if (!x) return x.error();
  const bool at_host = *to == own_id(w);
  if (guest) {
    // The one hit stands near the one who hits.
    const RemotePlayer* target = at_host ? nullptr : w.players.get(*to);
    const double tx = at_host ? w.px : target ? target->x : 0;
    const double ty = at_host ? w.py : target ? target->y : 0;
    const std::string area = at_host ? world_game::level_name(w.level) : target ? target->level : std::string();
    if ((!at_host && (!target || !target->reported)) || !guest->within(area, tx, ty)) return too_far();
  }
  if (guest && !at_host) {
    w.link->send_to(*to, m);
    return true;
  }
  w.hurt(shared, static_cast<std::int32_t>(*damage), *x);
  return true;
}

// Items the host gives: every pair checked before any is given.
Result loot(WorldGame& w, shared::Shared& shared, const gson::JsonObject& m) {
  const auto items = m.get_array("items");
  if (!items) return items.error();
  std::vector<std::pair<std::uint32_t, std::int32_t>> given;
  for (std::size_t i = 0; i + 1 < (*items)->size(); i += 2) {
    const auto id = integer_element(**items, i, kUint32);
    if (!id) return id.error();
    const items::Item* item = items::item_checked(static_cast<std::uint32_t>(*id));
    if (item == nullptr) return "no such item: " + std::to_string(*id);
    const auto count = integer_element(**items, i + 1, {0, std::max<std::int64_t>(item->max_stack, 1)});
    if (!count) return count.error();
    given.emplace_back(static_cast<std::uint32_t>(*id), static_cast<std::int32_t>(*count));
  }
  for (const auto& [id, count] : given) w.pick_up(shared, id, count);
  return true;
}

Result drop(WorldGame& w, const gson::JsonObject& m, const FromGuest* guest) {
  const auto pid = integer_member(m, "pid", kInt64);
  if (!pid) return pid.error();
  const auto area = area_member(m, "l");
  if (!area) return area.error();
  const auto id = integer_member(m, "id", kUint32);
  if (!id) return id.error();
  const items::Item* item = *id >= 1 && *id <= 255 ? items::item_checked(static_cast<std::uint32_t>(*id)) : nullptr;
  // A guest's stack fits a stack of its item; the host's any count.
  const IntRange counts = guest && item ? IntRange{1, std::max<std::int64_t>(item->max_stack, 1)} : kInt32;
  const auto count = integer_member(m, "n", counts);
  if (!count) return count.error();
  std::array<double, 4> v{};
  const std::array<std::string_view, 4> names = {"x", "y", "vx", "vy"};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto n = number_member(m, names[i], i < 2 ? kWorldReach : kFastest);
    if (!n) return n.error();
    v[i] = *n;
  }
  const std::string area_text = world_game::level_name(*area);
  if (guest && !guest->within(area_text, v[0], v[1])) return too_far();
  world_game::Drop d;
  d.level = area_text;
  d.party_id = *pid;
  d.x = v[0];
  d.y = v[1];
  d.vx = v[2];
  d.vy = v[3];
  d.age = 0;
  d.delay = 0.4;
  d.item = static_cast<std::uint32_t>(*id);
  d.count = static_cast<std::uint32_t>(std::max<std::int64_t>(*count, 0));
  if (item != nullptr && w.drops.size() >= kMostDrops) return std::string("too many drops");
  // The other guests get the drop made anew from what was read.
  if (guest) w.link->forward(guest->sender, world_game::party::drop_message(d));
  if (item != nullptr) w.push_dropped(std::move(d));
  return true;
}

Result took(WorldGame& w, const gson::JsonObject& m, const FromGuest* guest) {
  const auto pid = integer_member(m, "pid", kInt64);
  if (!pid) return pid.error();
  const auto it = std::find_if(w.drops.begin(), w.drops.end(), [&](const world_game::Drop& d) { return d.party_id == *pid; });
  if (it != w.drops.end()) {
    if (guest && !guest->within(it->level, it->x, it->y)) return too_far();
    w.drops.erase(it);
  }
  if (guest) w.link->forward(guest->sender, world_game::party::took_message(*pid));
  return true;
}

// The host's player list: only members of the party make entries. The own
// entry is skipped in whatever form the relay wrote the key the host lists
// this player under: ids match without their dashes and case, as the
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
    const std::string member = jmap::member_id(*uuid);
    if (member == own || !w.party_work.members.contains(member)) continue;
    const std::string key(*uuid);
    seen.insert(key);
    RemotePlayer& p = player(w, key);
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
  const auto d = integer_member(m, "d", kInt64);
  if (!d) return d.error();
  if (*d >= 3 || *d < 0) return std::string("no such dungeon");
  const auto k = static_cast<std::uint8_t>(*d);
  const dungeon::Dungeon& dungeon = w.ensure_dungeon(k);
  w.boss_defeated(shared, k, dungeon.boss_x, dungeon.boss_y - 2);
  return true;
}

Result rules(WorldGame& w, const gson::JsonObject& m) {
  const auto ff = m.get_bool("ff");
  if (!ff) return ff.error();
  w.friendly_fire = *ff;
  w.show_status(std::string("Friendly fire ") + (*ff ? "on" : "off"));
  return true;
}

Result say(WorldGame& w, const gson::JsonObject& m) {
  const auto text = m.get_str("text");
  if (!text) return text.error();
  if (dori::utf8::code_point_cut(*text, kLongestSay)) return std::string("too long a message");
  w.show_status(*text);
  return true;
}

void send_welcome(WorldGame& w, const std::string& to) {
  if (w.link) w.link->send_line_to(to, w.welcome_line());
}

// A guest's "hello" is answered at most once a second; the welcome text is
// made again for it only when the world changed and it was last made a
// second ago or more (the guest had one from its join since).
Result hello(WorldGame& w, const FromGuest& guest) {
  const std::int64_t now = world_game::process_nanos();
  world_game::GuestBudget& budget = guest.player.budget;
  if (budget.welcomed_at != 0 && now - budget.welcomed_at < kWelcomeGapNanos) return std::string("welcomed just now");
  if (!w.welcome_current() && now - w.party_work.welcome.made_at < kWelcomeGapNanos &&
      !w.party_work.welcome.made_from.empty()) {
    return std::string("welcomed just now");
  }
  budget.welcomed_at = now;
  send_welcome(w, guest.sender);
  return true;
}

bool is_one_of(std::string_view t, std::initializer_list<std::string_view> kinds) {
  return std::find(kinds.begin(), kinds.end(), t) != kinds.end();
}

// On the host: what a guest may send, each within what its player could
// do, at the guest's rate.
Result from_guest(WorldGame& w, shared::Shared& shared, gson::JsonObject& m, const std::string& t,
                  const std::string& sender) {
  if (!is_one_of(t, {"me", "hello", "set", "drop", "took", "hit", "shoot", "pvp"})) {
    return is_one_of(t, {"welcome", "rules", "players", "sim", "proj", "boss_dead", "loot", "say"})
               ? Result("only the host sends " + t)
               : Result(true);
  }
  RemotePlayer* p = t == "me" ? &player(w, sender) : w.players.get(sender);
  if (p == nullptr) return std::string("no such player");
  const std::int64_t now = world_game::process_nanos();
  if (!spend(p->budget.messages, now, kGuestMessages)) return std::string("too many messages");
  if (is_one_of(t, {"hit", "shoot", "pvp"}) && !spend(p->budget.attacks, now, kGuestAttacks)) {
    return std::string("attacks too fast");
  }
  const FromGuest guest{sender, *p};
  if (t == "me") {
    m.add_string("uuid", sender);
    const double seconds = static_cast<double>(std::max<std::int64_t>(now - p->last_seen, 0)) / 1e9;
    const Result applied = apply_state(w, sender, m, [&](const Level& l, double x, double y) {
      const std::optional<Place> at = guest_place(w, *p, l, {x, y}, seconds);
      return at ? std::optional{std::pair{at->x, at->y}} : std::nullopt;
    });
    if (applied && p->level == world_game::level_name(Level::world())) p->budget.world_place = std::pair{p->x, p->y};
    return applied;
  }
  if (t == "hello") return hello(w, guest);
  if (t == "set") return set_tile(w, m, &guest);
  if (t == "drop") return drop(w, m, &guest);
  if (t == "took") return took(w, m, &guest);
  if (t == "hit") return hit(w, shared, m, guest);
  if (t == "shoot") return arrow(w, m, guest);
  return pvp(w, shared, m, &guest);
}

// On a guest: what the host sends; a guest never takes another's arrows,
// hits or greetings.
Result from_host(WorldGame& w, shared::Shared& shared, gson::JsonObject& m, const std::string& t) {
  if (t == "me") {
    m.add_string("uuid", "host");
    return apply_state(w, "host", m);
  }
  if (t == "welcome") return w.apply_world_state(shared, m);
  if (t == "rules") return rules(w, m);
  if (t == "players") return everyone(w, m);
  if (t == "sim") return mobs(w, m);
  if (t == "proj") return projectile(w, m);
  if (t == "boss_dead") return boss_dead(w, shared, m);
  if (t == "loot") return loot(w, shared, m);
  if (t == "say") return say(w, m);
  if (t == "set") return set_tile(w, m, nullptr);
  if (t == "drop") return drop(w, m, nullptr);
  if (t == "took") return took(w, m, nullptr);
  if (t == "pvp") return pvp(w, shared, m, nullptr);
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
  // The relay client's own membership events; a peer's line of such a
  // kind never reaches the inbox.
  if (t == "_join") {
    const auto name = message.get_str("name");
    if (!name) return name.error();
    player(w, sender).name = std::string(*name);
    w.show_status(std::string(*name) + " joined your world");
    audio::play_sound(shared.audio, "level", 1, 1);
    send_welcome(w, sender);
    return true;
  }
  if (t == "_leave") {
    if (const std::optional<RemotePlayer> gone = w.players.remove(sender)) {
      w.show_status((gone->name.empty() ? std::string("A player") : gone->name) + " left");
    }
    return true;
  }
  if (w.link && w.link->is_host()) return from_guest(w, shared, message, t, sender);
  if (sender != "host") return std::string("not from the host");
  if (is_one_of(t, {"hello", "shoot", "hit"})) return true;
  return from_host(w, shared, message, t);
}

}  // namespace dori_world::coop
