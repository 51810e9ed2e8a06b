/*
 * Keeps a party's worlds in step over one link, on which the leader hosts and the others join.
 * poll drives it: it collects what the background threads finished, checks the party, opens or
 * drops the link, handles the waiting messages and sends the current state. Connecting and
 * fetching skins run on detached threads that reach the game only through small locked slots, so
 * the world itself is changed by poll's caller alone. The functions at the end build the JSON
 * messages, whose "t" tells their kind.
 */
#include "dori/world/world_game/party.hpp"

#include <optional>
#include <span>
#include <unordered_set>

#include "dori/thread.hpp"
#include "dori/world/coop/host.hpp"
#include "dori/world/coop/messages.hpp"
#include "dori/world/world_game/save.hpp"

namespace dori_world::world_game::party {
namespace {

gson::Value integer(std::int32_t v) { return gson::Value::number(gson::int_to_string(v)); }

}  // namespace

namespace {

// Fetches the waiting skins one after another, then ends.
void fetch_waiting(const std::shared_ptr<coop::Host>& host, const std::shared_ptr<SkinSlot>& skins) {
  for (;;) {
    std::string key;
    {
      // Finding the queue empty and clearing the flag happen under one lock. A key added by
      // fetch_skin is therefore either seen here or finds no worker and starts a new one.
      const std::lock_guard hold(skins->lock);
      if (skins->waiting.empty()) {
        skins->working = false;
        return;
      }
      key = std::move(skins->waiting.front());
      skins->waiting.pop_front();
    }
    // Fetched without the lock, so the game never waits for a slow answer.
    std::optional<coop::Skin> skin = host->skin_of(key);
    if (!skin) continue;
    const std::lock_guard hold(skins->lock);
    skins->arrived.push_back({key, std::move(skin->png), skin->slim});
  }
}

}  // namespace

void fetch_skin(WorldGame& world, const std::string& key) {
  if (!world.host) return;
  PartyWork& work = world.party_work;
  const std::string member = jmap::member_id(key);
  // Only members noted by the latest poll are served, so poll has to have read the party first.
  if (!work.members.contains(member)) return;
  // The skin is put on again from the kept ones, for instance when a player comes back as a new
  // entry.
  if (const auto had = work.skins_had.find(member); had != work.skins_had.end()) {
    if (RemotePlayer* p = world.players.get(key)) p->skin = had->second;
    return;
  }
  // Each member is asked for once; further calls end here while the answer is on its way.
  if (!work.skins_asked.insert(member).second) return;
  const std::shared_ptr<SkinSlot>& skins = work.skins;
  {
    const std::lock_guard hold(skins->lock);
    skins->waiting.push_back(key);
    // One worker empties the queue, so a running one will find the new key by itself.
    if (skins->working) return;
    skins->working = true;
  }
  // A skin that cannot be fetched leaves the default one; a worker that
  // cannot start is tried again with the next skin asked for.
  if (!dori::thread::spawn_detached("dori-arcade-skins", [host = world.host, skins] { fetch_waiting(host, skins); })) {
    // The key stays in the queue, and clearing the flag lets a later request start a worker that
    // takes it as well.
    const std::lock_guard hold(skins->lock);
    skins->working = false;
  }
}

namespace {

void take_connection(WorldGame& w) {
  PartyWork& work = w.party_work;
  if (!work.connect_result) return;
  std::shared_ptr<coop::Link> link;
  bool leader = false;
  {
    const std::lock_guard hold(work.connect_result->lock);
    // The attempt is still running; the slot stays for the next poll.
    if (!work.connect_result->arrived) return;
    link = std::move(work.connect_result->link);
    leader = work.connect_result->leader;
  }
  // Comes after the block above, because the lock must be released before the slot that holds it
  // can be destroyed.
  work.connect_result.reset();
  work.connecting = false;
  // No link means the attempt failed. Nothing is tried here: poll starts another one once the
  // cooldown has run out.
  if (!link) {
    if (!leader) w.party_status = "Waiting for the party leader to play";
    return;
  }
  if (link->is_host()) {
    w.party_status = "Hosting for your party";
  } else {
    gson::JsonObject hello;
    hello.add_str("t", "hello");
    // A joining player speaks first; the host sends nothing at this point.
    link->send(hello);
    w.party_status = "Joining the leader's world...";
  }
  w.link = std::move(link);
}

void take_skins(WorldGame& w) {
  std::vector<FetchedSkin> arrived;
  {
    const std::lock_guard hold(w.party_work.skins->lock);
    // The swap keeps the lock short, so the pictures are decoded without holding up the worker.
    arrived.swap(w.party_work.skins->arrived);
  }
  for (FetchedSkin& s : arrived) {
    const std::string member = jmap::member_id(s.key);
    if (!w.party_work.skins_asked.contains(member)) continue;  // asked for before the session ended
    auto parts = std::make_shared<const dori_canvas::image::SkinParts>(
        dori_canvas::image::SkinParts::load(std::span<const std::uint8_t>(s.png), s.slim));
    // Kept even if the player has no entry now, so that fetch_skin can use it later.
    w.party_work.skins_had[member] = parts;
    if (RemotePlayer* p = w.players.get(s.key)) p->skin = std::move(parts);
  }
}

// The members poll read, in the form entries are matched in.
void note_members(WorldGame& w, const coop::PartyInfo& party) {
  std::unordered_set<std::string>& members = w.party_work.members;
  members.clear();
  for (const std::string& id : party.members) members.insert(jmap::member_id(id));
}

void start_attempt(WorldGame& w, const std::string& token, bool leader) {
  PartyWork& work = w.party_work;
  work.connecting = true;
  // Set before the outcome is known, so a failed attempt is followed by a pause of 10 for the
  // leader or 5 for the others.
  work.connect_cooldown = leader ? 10.0 : 5.0;
  // Each attempt has a slot of its own, shared with its thread. If the world lets go of the slot,
  // a late result ends up there and cannot be mistaken for that of a newer attempt.
  auto slot = std::make_shared<ConnectSlot>();
  work.connect_result = slot;
  auto attempt = [slot, host = w.host, token, leader] {
    coop::Outcome<std::shared_ptr<coop::Link>> result = host->open_relay(leader, token);
    const std::lock_guard hold(slot->lock);
    // All three fields are written under one lock, so take_connection never sees arrived without
    // its link.
    slot->leader = leader;
    if (result) slot->link = std::move(*result);
    slot->arrived = true;
  };
  // No thread means no result will ever arrive, so the attempt is cleared here; otherwise
  // connecting would block every later one.
  if (!dori::thread::spawn_detached("dori-arcade-connect", std::move(attempt))) {
    work.connecting = false;
    work.connect_result.reset();
  }
}

void departures(WorldGame& w) {
  // Only the host removes players. It relies on the member set that note_members refreshed earlier
  // in the same poll.
  if (!w.link->is_host() || w.players.empty()) return;
  for (const auto& [key, name] : jmap::stale_players(w.players, w.party_work.members, process_nanos())) {
    w.players.remove(key);
    w.link->kick(key);
    w.show_status((name.empty() ? std::string("A player") : name) + " left");
  }
}

void periodic_state(WorldGame& w, double dt) {
  PartyWork& work = w.party_work;
  work.sync_timer -= dt;
  if (work.sync_timer > 0) return;
  // Starts again from the full interval, so a long frame causes one send and not several to catch
  // up.
  work.sync_timer = 1.0 / 12;
  coop::Link& link = *w.link;
  if (!link.is_host()) {
    // A joined player sends its own state, and only once it is in the party's world.
    if (w.in_party_world) link.send(me_message(w));
    return;
  }
  if (link.member_count() == 0) return;
  link.send(players_message(w));
  // Collects each level with a remote player in it once, so two players in one dungeon cause a
  // single sim message. The host's own level is not added.
  jmap::JavaHashMap<std::string, bool> levels;
  for (const auto entry : w.players.iter()) levels.compute_if_absent(entry.value.level, [] { return true; });
  for (const auto entry : levels.iter()) {
    const std::optional<Level> l = parse_dungeon_key(entry.key);
    // The name must parse as a dungeon and be written back the same way; the surface and odd
    // spellings are passed over.
    if (!l || level_name(*l) != entry.key) continue;
    const auto sim = w.sims.find(l->key());
    if (sim != w.sims.end()) link.send(sim_message(*l, sim->second));
  }
}

}  // namespace

void poll(WorldGame& w, shared::Shared& shared, double dt) {
  // Finished work is taken in first, so a new link is checked and used in this same call.
  take_connection(w);
  take_skins(w);
  const std::optional<coop::PartyInfo> party = w.host ? w.host->party() : std::nullopt;
  const std::optional<std::string> token = w.host ? w.host->session_token() : std::nullopt;
  // A party of one has nobody to play with and counts as ended.
  if (!party || !token || party->members.size() < 2) {
    if (w.link) w.leave_party("The party ended");
    return;
  }
  note_members(w, *party);
  const bool leader = w.host->is_leader();
  // The link's role must match the current leadership, so a change of leader drops a link that is
  // still open.
  if (w.link && (!w.link->is_open() || w.link->is_host() != leader)) {
    w.leave_party(w.link->is_host() ? "Hosting stopped" : "Lost the connection to the host");
  }
  PartyWork& work = w.party_work;
  // Runs down while a link is open too, so after a longer session a lost link need not wait out
  // the pause.
  work.connect_cooldown -= dt;
  if (work.connect_cooldown <= 0 && !w.link && !work.connecting) start_attempt(w, *token, leader);
  if (!w.link) return;
  for (gson::JsonObject& message : w.link->drain()) {
    // A message that fails is dropped; the next one is handled.
    (void)coop::handle_message(w, shared, std::move(message));
    // Handling a message may end the session. The remaining ones are then dropped, and the calls
    // below need a link.
    if (!w.link) return;
  }
  departures(w);
  periodic_state(w, dt);
}

gson::JsonObject me_message(const WorldGame& world) {
  gson::JsonObject m = world.player_state();
  m.add_str("t", "me");
  return m;
}

// The host's own state goes first, then one object for each remote player as last known here.
gson::JsonObject players_message(const WorldGame& world) {
  gson::Array list;
  list.push_back(gson::Value::object(world.player_state()));
  for (const auto entry : world.players.iter()) {
    const RemotePlayer& p = entry.value;
    gson::JsonObject o;
    o.add_string("uuid", entry.key);
    o.add_string("name", p.name);
    o.add_string("l", p.level);
    o.set("x", two_decimals(p.x));
    o.set("y", two_decimals(p.y));
    o.add_int("f", p.facing);
    o.set("w", two_decimals(p.walk));
    o.set("s", two_decimals(p.hand_anim));
    o.add_int("h", p.held);
    o.add_int("a", p.armor);
    o.add_int("d", p.down ? 1 : 0);
    o.set("fr", two_decimals(p.pose_blend));
    list.push_back(gson::Value::object(std::move(o)));
  }
  gson::JsonObject m;
  m.add_str("t", "players");
  m.add_array("p", std::move(list));
  return m;
}

// Each mob is a plain array of 14 values without names, so their order is the format: a change
// here must be matched where the message is read.
gson::JsonObject sim_message(const Level& level, const sim::Sim& sim) {
  gson::Array rows;
  for (const sim::Mob& mob : sim.mobs) {
    gson::Array row;
    row.push_back(integer(mob.id));
    row.push_back(integer(static_cast<std::int32_t>(mob.kind)));
    row.push_back(two_decimals(mob.x));
    row.push_back(two_decimals(mob.y));
    for (const std::int32_t v : {mob.health, mob.max_health, mob.facing, mob.phase, mob.state}) row.push_back(integer(v));
    row.push_back(two_decimals(mob.state_time));
    row.push_back(two_decimals(mob.telegraph));
    row.push_back(integer(mob.on_ground ? 1 : 0));
    // Only whether the mob is hurt is sent, not the time left.
    row.push_back(integer(mob.hurt_timer > 0 ? 1 : 0));
    row.push_back(two_decimals(mob.heat));
    rows.push_back(gson::Value::array(std::move(row)));
  }
  gson::JsonObject m;
  m.add_str("t", "sim");
  m.add_string("l", level_name(level));
  m.add_array("m", std::move(rows));
  return m;
}

gson::JsonObject edit_message(const Level& level, std::int32_t x, std::int32_t y, std::uint32_t id) {
  gson::JsonObject m;
  m.add_str("t", "set");
  m.add_string("l", level_name(level));
  m.add_int("x", x);
  m.add_int("y", y);
  // Sent as a long so that every unsigned 32-bit id stays positive.
  m.add_long("id", id);
  return m;
}

gson::JsonObject drop_message(const Drop& drop) {
  gson::JsonObject m;
  m.add_str("t", "drop");
  // The party id names the drop for everyone; took_message carries nothing else to tell which one
  // is gone.
  m.add_long("pid", drop.party_id);
  m.add_string("l", drop.level);
  m.add_long("id", drop.item);
  m.add_long("n", drop.count);
  m.add_double("x", round2(drop.x));
  m.add_double("y", round2(drop.y));
  m.add_double("vx", round2(drop.vx));
  m.add_double("vy", round2(drop.vy));
  return m;
}

gson::JsonObject took_message(std::int64_t party_id) {
  gson::JsonObject m;
  m.add_str("t", "took");
  m.add_long("pid", party_id);
  return m;
}

}  // namespace dori_world::world_game::party
