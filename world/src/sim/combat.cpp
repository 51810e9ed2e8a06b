// Hits on mobs (the bosses' rules, knock-back, the enrage, death with its
// loot or the boss's defeat) and the projectiles mobs and traps fire.

#include <algorithm>
#include <cmath>

#include "context.hpp"
#include "dori/world/fdlibm.hpp"

namespace dori_world::sim {
namespace {

std::uint32_t death_colour(std::uint32_t kind) {
  switch (kind) {
    case 1: return 0xFF3A2A40;
    case 2: return 0xFFC9A46A;
    case 3: return 0xFFB8E4FF;
    case 4: return 0xFF5E6E4A;
    case 6:
    case 9: return 0xFFFF6A2A;
    case 7:
    case 8: return 0xFF8A5AE0;
    case 5:
    case 10: return 0xFFE8DEC8;
    default: return 0xFFD7262D;
  }
}

}  // namespace

// Takes an id, since positions in the list shift as mobs are erased; an unknown id does nothing.
// The order matters: the boss rule may shrink or stop the hit before health changes, and the
// enrage is tested only on a boss that survives.
void damage_mob(Sim& sim, world_game::WorldGame& world, shared::Shared& shared, std::int32_t mob_id,
                std::int32_t amount, double direction) {
  const auto it = std::find_if(sim.mobs.begin(), sim.mobs.end(), [mob_id](const Mob& m) { return m.id == mob_id; });
  if (it == sim.mobs.end()) return;
  Mob& m = *it;
  const bool boss = m.kind >= 20;
  if (m.kind == 11 || m.kind == 12 || m.health <= 0 || (boss && m.state == -1)) return;
  detail::Frame f{sim, world, shared};
  amount = detail::boss_takes(f, m, amount, direction);
  if (amount < 0) return;
  m.health -= amount;
  m.hurt_timer = 0.18;
  if (m.kind <= 19) {
    m.vx = 7 * direction;
    m.vy = -5;
    m.on_ground = false;
  }
  f.sound("hit", m.x, m.y);
  if (m.health >= 1) {
    // The phase test makes this happen once. The half is a whole-number one: with 170 health it
    // starts at 84.
    if (boss && m.phase == 1 && m.health < m.max_health / 2) detail::enrage(f, m);
    return;
  }
  // m refers into the list and is gone after the erase, so the loot and effects use this copy.
  // Raising generation tells mob_loop that its index may be stale.
  const Mob dead = m;
  sim.mobs.erase(it);
  ++sim.generation;
  if (boss) {
    sim.boss_active = 0;
    world.boss_killed(shared, sim.level, dead.x, dead.y);
    return;
  }
  f.sound("mobdie", dead.x, dead.y);
  f.burst(death_colour(dead.kind), 16, dead.x, dead.y - mob_height(dead.kind) / 2);
  world_game::drop_loot(world, sim.level, dead);
}

// Fires from 65% of the shooter's height at a point 1 tile above the target's feet. The returned
// index holds until the list next changes.
std::size_t shoot(Sim& sim, world_game::WorldGame& world, shared::Shared& shared, const Mob& shooter,
                  std::uint32_t kind, std::int32_t damage, double target_x, double target_y, double speed) {
  const double ox = shooter.x;
  const double oy = shooter.y - 0.65 * mob_height(shooter.kind);
  const double ax = target_x - ox;
  const double ay = target_y - 1 - oy;
  const double n = std::max(fdlibm::hypot(ax, ay), 0.01);
  Projectile p;
  p.x = ox;
  p.y = oy;
  p.vx = speed * ax / n;
  // Lifts the aim to make up for gravity, in proportion to the distance: at 10 tiles kind 0 gains
  // 1.2 upward and kind 1 gains 5.5.
  p.vy = speed * ay / n - std::abs(target_x - ox) * (kind == 0 ? 0.12 : kind == 1 ? 0.55 : 0);
  p.gravity = kind == 0 ? 4 : kind == 1 ? 16 : 0;
  p.ttl = kind == 2 ? 6 : 4;
  p.kind = kind;
  p.damage = damage;
  p.hostile = true;
  add_projectile(sim, world, p);
  world.play_sound_at(shared, kind == 0 ? "bow" : kind == 1 ? "fire" : "orb", ox, oy);
  return sim.projectiles.size() - 1;
}

void add_projectile(Sim& sim, world_game::WorldGame& world, const Projectile& projectile) {
  sim.projectiles.push_back(projectile);
  world.send_projectile(sim.level, projectile);
}

}  // namespace dori_world::sim
