#include "dori/world/world_game/party.hpp"

namespace dori_world::world_game::party {
namespace {

gson::Value integer(std::int32_t v) { return gson::Value::number(gson::int_to_string(v)); }

}  // namespace

// Nothing to take in before the relay connection exists.
void poll(WorldGame&, shared::Shared&) {}

gson::JsonObject me_message(const WorldGame& world) {
  gson::JsonObject m = world.player_state();
  m.add_str("t", "me");
  return m;
}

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

}  // namespace dori_world::world_game::party
