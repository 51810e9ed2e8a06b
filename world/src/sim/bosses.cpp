// The three bosses: the fight's start in the boss room, the Crypt Warden's
// charge, leap and volley, the Furnace Golem's eruptions, slam, fireballs
// and venting, the Void Herald's blink, rings, orbs, summons and dive, the
// enraged phase with its minions, the Herald's shield crystals, and how
// each boss takes a hit.

#include <algorithm>
#include <array>
#include <cmath>

#include "context.hpp"
#include "dori/world/fdlibm.hpp"

namespace dori_world::sim {
namespace detail {
namespace {

// Boss kinds must stay consecutive in theme order, because start_boss adds the dungeon's theme to
// this one. damage_mob also treats kinds from 20 up as bosses, so the crystal's 15 keeps it under
// the ordinary rules there.
constexpr std::uint32_t kWarden = 20;
constexpr std::uint32_t kGolem = 21;
constexpr std::uint32_t kHerald = 22;
constexpr std::uint32_t kCrystal = 15;
constexpr double kPi = 3.141592653589793;

// a when calm, b when enraged.
double calm_or(const Mob& m, double a, double b) { return m.phase >= 2 ? b : a; }

// Runs in the enraged phase outside its opening pause. The clock restarts and the sound plays even
// when there are already too many minions to add more.
void summons(Frame& f, Mob& m, double dt) {
  Sim& s = f.sim;
  s.summon_clock += dt;
  if (!(s.summon_clock > (m.kind == kHerald ? 9 : 11))) return;
  s.summon_clock = 0;
  struct Minion {
    std::uint32_t kind;
    std::int32_t health;
    std::uint32_t colour;
  };
  const Minion minion = m.kind == kWarden  ? Minion{5, 14, 0xFFE8DEC8}
                        : m.kind == kGolem ? Minion{9, 18, 0xFFFF8A2E}
                                           : Minion{8, 20, 0xFFB48CFF};
  const double o = m.kind == kHerald ? -2 : -0.001;
  const std::size_t c = f.count(minion.kind);
  // The count is taken once, before adding: none or one gives two more, two gives one on the left,
  // and three or more gives none. This path therefore never brings the kind above three.
  if (c <= 2) {
    for (const double side : {-3.0, 3.0}) {
      if (side > 0 && c == 2) break;
      add_minion(f, minion.kind, minion.health, m.x + side, m.y + o);
      f.burst(minion.colour, 16, m.x + side, m.y + o - 1);
    }
  }
  f.sound("summon", m.x, m.y);
}

// State -1, entered through enrage. damage_mob ignores hits until this ends after 1.4 seconds.
// Only the Herald's vy is cleared, since fly_herald would otherwise keep moving it.
void pause(Frame& f, Mob& m) {
  m.vx = 0;
  if (m.kind == kHerald) m.vy = 0;
  if (!(m.state_time > 1.4)) return;
  m.state = 0;
  m.state_time = 0;
  m.attack_timer = 0.6;
  if (m.kind == kWarden) {
    add_minion(f, 5, 14, m.x - 4, m.y);
    add_minion(f, 5, 14, m.x + 4, m.y);
  }
}

// States: 0 walks and picks an attack, 1 charges, 2 leaps, 3 throws a volley, 12 is the stun after
// hitting a wall. state_time counts from the moment a state is entered, so every change of state
// has to zero it.
void warden(Frame& f, Mob& m, const Player& p, double dt) {
  const double dx = p.x - m.x;
  switch (m.state) {
    case 0:
      // Closes a share of the gap to the wanted speed; the cap at 1 keeps a long frame from
      // overshooting it.
      m.vx += (sign(dx) * calm_or(m, 2.2, 2.97) - m.vx) * std::min(5 * dt, 1.0);
      m.attack_timer -= dt;
      if (m.attack_timer <= 0 && m.on_ground) {
        // One draw decides everything. Beyond 7 tiles it gives 45% charge, 30% leap and 25%
        // volley; nearer, 75% leap and 25% volley.
        const double r = f.r();
        if (std::abs(dx) > 7 && r < 0.45) {
          m.state = 1;
          m.telegraph = 0.7;
        } else {
          m.state = r < 0.75 ? 2 : 3;
          m.telegraph = 0.5;
        }
        m.state_time = 0;
        f.sound("telegraph", m.x, m.y);
      }
      break;
    case 1:
      if (m.state_time < 0.7) {
        m.vx = 0;
        // Facing follows the player during the wind-up and is then left alone, so the charge keeps
        // its line when the player jumps over.
        m.facing = dx >= 0 ? 1 : -1;
      } else {
        m.vx = m.facing * calm_or(m, 14, 17);
      }
      if (m.state_time > 1.5 || m.blocked > 0) {
        m.blocked = 0;
        // Being blocked before 1.5 seconds means the charge was cut short, which leads to the stun
        // where boss_takes doubles damage. A charge that runs its full time goes back to walking.
        if (m.state_time < 1.5) {
          f.shake_near(m.x, 12);
          f.sound("slam", m.x, m.y);
          m.state = 12;
          m.state_time = 0;
          m.vx = 0;
        } else {
          reset_boss(f.sim, m);
        }
      }
      break;
    case 2:
      if (m.state_time < 0.5) {
        m.vx = 0;
      } else if (m.state_time < 0.55) {
        // The window can span several frames; clearing on_ground makes the jump happen once.
        if (m.on_ground) {
          m.vy = -16;
          m.vx = std::clamp(dx * 1.1, -10.0, 10.0);
          m.on_ground = false;
        }
      } else if (m.state_time > 0.7 && m.on_ground) {
        f.shake_near(m.x, 14);
        f.sound("slam", m.x, m.y);
        f.burst(0xFFE8DEC8, 20, m.x, m.y);
        const double wave = calm_or(m, 9, 11);
        // One ground wave each way. With a life of 1.6 seconds they reach 14.4 tiles at speed 9
        // and 17.6 at speed 11, unless a tile stops them.
        f.fire(4, 3, m.x - 1.2, m.y - 0.05, -wave, 0, 0, 1.6);
        f.fire(4, 3, m.x + 1.2, m.y - 0.05, wave, 0, 0, 1.6);
        m.vx = 0;
        reset_boss(f.sim, m);
      }
      break;
    case 3: {
      m.vx = 0;
      const int waves = m.phase >= 2 ? 2 : 1;
      for (int i = 0; i < waves; ++i) {
        // crossing holds for a single frame, so each wave is thrown once: at 0.55 seconds and,
        // when enraged, again at 1.1.
        if (!crossing(m, 0.55 + 0.55 * i, dt)) continue;
        const int n = m.phase >= 2 ? 9 : 5;
        // y grows downward, so -0.9 aims up, about 42 degrees above the horizontal on the player's
        // side. With dx at zero it points straight up.
        const double a0 = fdlibm::atan2(-0.9, sign(dx));
        // Farther players get faster throws: 10 tiles away gives 4 + 9 = 13, and the speed levels
        // off at 15.
        const double speed = std::min(std::abs(dx) * 0.4, 6.0) + 9;
        for (int k = 0; k < n; ++k) {
          // Centres the fan on a0: with five shots the offsets run from -0.32 to 0.32 radians.
          const double a = a0 + (k - (n - 1) / 2.0) * 0.16;
          f.fire(3, 2, m.x, m.y - 0.8 * 3.2, fdlibm::cos(a) * speed, fdlibm::sin(a) * speed, 14, 4);
        }
        f.sound("volley", m.x, m.y);
      }
      if (m.state_time > waves * 0.55 + 0.6) reset_boss(f.sim, m);
      break;
    }
    case 12:
      m.vx = 0;
      if (m.state_time > calm_or(m, 1.0, 0.6)) reset_boss(f.sim, m);
      break;
    default: reset_boss(f.sim, m); break;
  }
}

// Ends the eruption and the slam. While heat is above zero boss_takes raises damage instead of
// cutting it, so this is the players' opening. The attack timer is at least as long as the heat,
// which keeps the next attack from starting inside it.
void vent(Frame& f, Mob& m) {
  m.state = 0;
  m.state_time = 0;
  m.blocked = 0;
  m.heat = calm_or(m, 2.8, 2.0);
  m.attack_timer = std::max(0.8 * f.r() + calm_or(m, 1.6, 0.9), m.heat);
  f.sound("vent", m.x, m.y);
}

// States: 0 walks and picks an attack, 4 erupts under the player, 5 slams, 6 throws fireballs. The
// first two attacks end in vent; fireballs end in reset_boss and so give no opening.
void golem(Frame& f, Mob& m, const Player& p, double dt) {
  const double dx = p.x - m.x;
  switch (m.state) {
    case 0:
      m.vx += (sign(dx) * calm_or(m, 1.4, 1.89) - m.vx) * std::min(4 * dt, 1.0);
      m.attack_timer -= dt;
      if (m.attack_timer <= 0 && m.on_ground) {
        const double r = f.r();
        // Within 4 tiles it is always the slam. Farther off the draw gives 45% fireballs, 40%
        // eruption and 15% slam.
        m.state = std::abs(dx) < 4 ? 5 : r < 0.45 ? 6 : r < 0.85 ? 4 : 5;
        m.state_time = 0;
        m.telegraph = 0.6;
        f.sound("telegraph", m.x, m.y);
      }
      break;
    case 4:
      m.vx = 0;
      // True on the state's first frame, when state_time equals dt. It stores the player's column
      // in sync_x, so the eruption 0.9 seconds later strikes where the player stood and can be
      // walked away from.
      if (m.state_time < 1.5 * dt) m.sync_x = p.x;
      if (crossing(m, 0.9, dt)) {
        const int n = m.phase >= 2 ? 5 : 3;
        const double middle = m.phase >= 2 ? 2 : 1;
        // Spaced 2.6 tiles around the stored column: three reach 2.6 to either side, five reach
        // 5.2. Kind 6 ignores tiles and stands still until its time runs out.
        for (int i = 0; i < n; ++i) f.fire(6, 3, m.sync_x + (i - middle) * 2.6, m.y, 0, 0, 0, 0.9);
        f.shake_near(m.x, 10);
        f.sound("erupt", m.x, m.y);
      }
      if (m.state_time > 1.8) vent(f, m);
      break;
    case 5:
      m.vx = 0;
      if (crossing(m, 0.7, dt)) {
        f.shake_near(m.x, 16);
        f.sound("slam", m.x, m.y);
        f.fire(4, 4, m.x - 1.5, m.y - 0.05, -10, 0, 0, 1.6);
        f.fire(4, 4, m.x + 1.5, m.y - 0.05, 10, 0, 0, 1.6);
        if (m.phase >= 2) {
          for (int k = 0; k < 8; ++k) {
            // Eight shots over the upper half circle; dividing by 7 puts the first and last level
            // with each other, left and right.
            const double a = kPi + k * kPi / 7;
            f.fire(1, 2, m.x, m.y - 0.6 * 3.6, fdlibm::cos(a) * 8, fdlibm::sin(a) * 8, 16, 4);
          }
        }
      }
      if (m.state_time > 1.3) vent(f, m);
      break;
    case 6: {
      m.vx = 0;
      const int n = m.phase >= 2 ? 7 : 4;
      for (int k = 0; k < n; ++k) {
        if (!crossing(m, 0.5 + 0.18 * k, dt)) continue;
        const double oy = m.y - 3.6;
        // Aims to arrive after 1.1 seconds, with up to 3 tiles of scatter either way. Gravity 16
        // costs 0.5 * 16 * 1.1 = 8.8 of upward speed over that time, which vy adds in advance.
        const double vx = ((f.r() - 0.5) * 6 + p.x - m.x) / 1.1;
        const double vy = (p.y - 1 - oy) / 1.1 - 8.8;
        f.fire(1, 3, m.x, oy, vx, vy, 16, 4);
        f.sound("fire", m.x, m.y);
      }
      if (m.state_time > n * 0.18 + 0.6) reset_boss(f.sim, m);
      break;
    }
    default: reset_boss(f.sim, m); break;
  }
}

void slow(Mob& m, double k) {
  m.vx *= k;
  m.vy *= k;
}

// States: 0 hovers and picks an attack, 7 blinks, 8 fires rings, 9 homing orbs, 10 summons, 11
// dives. It sets velocity, and the blink also sets position; fly_herald then moves it and holds it
// inside the arena.
void herald(Frame& f, Mob& m, const Player& p, double dt) {
  switch (m.state) {
    case 0: {
      // The hover point sways around a spot 5 tiles above the player, vertically at twice the
      // sideways rate.
      const double tx = p.x + fdlibm::sin(m.age * 0.8) * 6;
      const double ty = p.y - 5 + fdlibm::sin(m.age * 1.6) * 1.2;
      const double k = std::min(2 * dt, 1.0);
      m.vx += ((tx - m.x) * 1.5 - m.vx) * k;
      m.vy += ((ty - m.y) * 1.5 - m.vy) * k;
      m.attack_timer -= dt;
      if (m.attack_timer <= 0) {
        const double r = f.r();
        if (r < 0.25) {
          m.state = 7;
        } else if (r < 0.5) {
          m.state = 8;
        } else if (r < 0.72) {
          m.state = 9;
        } else {
          // Summoning needs fewer than three of kind 8 in the area; otherwise its 13% share goes
          // to the dive, which then has 28%.
          m.state = r < 0.85 && f.count(8) < 3 ? 10 : 11;
        }
        m.state_time = 0;
        m.telegraph = 0.6;
        f.sound("telegraph", m.x, m.y);
      }
      break;
    }
    case 7:
      slow(m, 0.8);
      if (crossing(m, 0.45, dt) && f.sim.level.dungeon) {
        const dungeon::Dungeon& d = f.dungeon();
        f.burst(0xFF6E3FD0, 20, m.x, m.y - 1.15);
        const double r1 = f.r();
        const double r2 = f.r();
        // Keeps 3 tiles from the sides and lands 4 to 9 rows below the arena's top.
        m.x = d.arena_x0 + 3 + r1 * (d.arena_x1 - d.arena_x0 - 6);
        m.y = d.arena_y0 + 4 + 5 * r2;
        f.sound("teleport", m.x, m.y);
        f.burst(0xFFB48CFF, 20, m.x, m.y - 1.15);
      }
      if (m.state_time > 0.9) {
        // The blink runs straight into the rings without passing through reset_boss, so no waiting
        // time separates them.
        m.state = 8;
        m.state_time = 0;
      }
      break;
    case 8: {
      slow(m, 0.9);
      const int waves = m.phase >= 2 ? 3 : 1;
      for (int i = 0; i < waves; ++i) {
        if (!crossing(m, 0.6 + 0.45 * i, dt)) continue;
        const int n = m.phase >= 2 ? 16 : 12;
        for (int k = 0; k < n; ++k) {
          // Later rings are turned by 0.2 radians each, so the gaps of one don't line up with
          // those of the last.
          const double a = 2 * kPi * k / n + 0.2 * i;
          f.fire(2, 3, m.x, m.y - 1.15, fdlibm::cos(a) * 5.5, fdlibm::sin(a) * 5.5, 0, 6);
        }
        f.sound("orb", m.x, m.y);
      }
      if (m.state_time > waves * 0.45 + 0.8) reset_boss(f.sim, m);
      break;
    }
    case 9: {
      slow(m, 0.9);
      const int shots = m.phase >= 2 ? 5 : 3;
      for (int k = 0; k < shots; ++k) {
        if (!crossing(m, 0.5 + 0.25 * k, dt)) continue;
        // shoot returns the index of the shot it appended; it is used at once, before the list can
        // change.
        const std::size_t i = shoot(f.sim, f.world, f.shared, m, 2, 3, p.x, p.y, 4);
        f.sim.projectiles[i].homing = true;
        f.sim.projectiles[i].ttl = 7;
      }
      if (m.state_time > shots * 0.25 + 0.7) reset_boss(f.sim, m);
      break;
    }
    case 10:
      slow(m, 0.9);
      if (crossing(m, 0.8, dt)) {
        add_minion(f, 8, 20, m.x - 2, m.y - 1);
        add_minion(f, 8, 20, m.x + 2, m.y - 1);
        f.sound("summon", m.x, m.y);
      }
      if (m.state_time > 1.2) reset_boss(f.sim, m);
      break;
    case 11:
      if (m.state_time < 0.6) {
        m.vx *= 0.85;
        m.vy = -2;
      } else if (m.state_time < 0.62) {
        const double ux = p.x - m.x;
        const double uy = p.y - 1 - m.y;
        // The floor of 0.1 avoids dividing by zero when boss and target coincide.
        const double n = std::max(fdlibm::hypot(ux, uy), 0.1);
        const double speed = calm_or(m, 18, 22);
        m.vx = speed * ux / n;
        m.vy = speed * uy / n;
        f.sound("dive", m.x, m.y);
      } else if (m.state_time > 1.1) {
        slow(m, 0.3);
        reset_boss(f.sim, m);
      }
      break;
    default: reset_boss(f.sim, m); break;
  }
}

// The Herald skips mob_move and so passes through tiles; the clamp is what keeps it in the arena.
// The limits leave 1.2 tiles at each side, and 2.3 is its height, so its head stays 0.2 below the
// top.
void fly_herald(Frame& f, Mob& m, double dt) {
  m.x += m.vx * dt;
  m.y += m.vy * dt;
  if (!f.sim.level.dungeon) return;
  const dungeon::Dungeon& d = f.dungeon();
  m.x = std::clamp(m.x, d.arena_x0 + 1.2, d.arena_x1 - 0.2);
  m.y = std::clamp(m.y, d.arena_y0 + 2.3 + 0.2, d.arena_y1 + 0.9);
}

}  // namespace

void start_boss(Frame& f, const std::vector<Player>& players) {
  Sim& s = f.sim;
  const dungeon::Dungeon& d = f.dungeon();
  // No fight starts in a dungeon whose boss is beaten, or while one is running.
  if (d.boss_defeated || s.boss_active != 0) return;
  const auto inside = [&](const Player& p) {
    return d.arena_x0 <= p.x && p.x <= d.arena_x1 + 1 && d.arena_y0 <= p.y && p.y <= d.arena_y1 + 1.5;
  };
  if (std::none_of(players.begin(), players.end(), inside)) return;
  const std::int32_t id = s.next_id++;
  const std::uint32_t kind = kWarden + d.theme;
  Mob boss(id, kind, d.boss_x, d.boss_y - (kind == kHerald ? 6 : 0));
  const std::int32_t h = mob_stats(kind).health;
  const auto n = static_cast<std::int32_t>(players.size());
  // Every player after the first adds half the base health, counted over the whole list and not
  // just those inside. A base of 170 becomes 255 for two and 340 for three. max_health has to
  // follow, as enrage is triggered at half of it.
  if (n >= 2) boss.health = h + ((n - 1) * h) / 2;
  boss.max_health = boss.health;
  boss.attack_timer = 2.2;
  boss.telegraph = 1.6;
  s.boss_active = 1;
  s.boss_id = id;
  s.push_mob(boss);
  if (!s.boss_intro_shown) {
    s.boss_intro_shown = true;
    f.world.say(boss_name(kind));
  }
  f.sound("roar", boss.x, boss.y);
  f.shake_near(boss.x, 10);
  if (kind == kHerald) spawn_crystals(s, f.world, f.shared, boss);
}

// Advances the clock first, because crossing compares the new time with the one a dt earlier.
// Movement comes last, so a velocity chosen this frame applies at once. m is a copy, which lets
// the summons add to the mob list without disturbing it.
void update_boss(Frame& f, Mob& m, const Player& target, double dt) {
  m.state_time += dt;
  if (m.kind == kGolem && m.heat > 0) {
    m.heat -= dt;
    if (f.r() < 14 * dt) f.burst(0xFFE8E0E0, 2, m.x + (f.r() - 0.5) * 2, m.y - 1.98);
  }
  // The timer runs down only while no crystal is left, and boss_takes sets it again when one
  // shatters. The new crystals stop it.
  if (m.kind == kHerald && f.count(kCrystal) == 0 && m.state != -1) {
    f.sim.crystal_timer -= dt;
    if (f.sim.crystal_timer <= 0) spawn_crystals(f.sim, f.world, f.shared, m);
  }
  if (m.phase >= 2 && m.state != -1) summons(f, m, dt);
  if (m.state == -1) {
    pause(f, m);
  } else if (m.kind == kWarden) {
    warden(f, m, target, dt);
  } else if (m.kind == kGolem) {
    golem(f, m, target, dt);
  } else {
    herald(f, m, target, dt);
  }
  if (m.kind == kHerald) {
    fly_herald(f, m, dt);
  } else {
    f.world.mob_move(dt, f.sim.level, m);
  }
}

std::int32_t boss_takes(Frame& f, Mob& m, std::int32_t amount, double direction) {
  switch (m.kind) {
    case kWarden:
      // Checked before the shield, so a stunned Warden takes double from both sides.
      if (m.state == 12) return amount * 2;
      // direction is the way the hit travels, so a boss facing against it is struck from the
      // front. The shield then lets 30% through: 10 becomes 3, and at least 1 gets in.
      if (m.facing == -sign(direction)) {
        f.burst(0xFFFFE08A, 6, m.x - 0.8 * direction, m.y - 1.92);
        f.sound("clank", m.x, m.y);
        return static_cast<std::int32_t>(std::max(1.0, shared::round_half_up(amount * 0.3)));
      }
      return amount;
    case kGolem:
      // Venting turns 5 into 8; otherwise a fifth gets through, so 10 becomes 2 and 1 stays 1.
      if (m.heat > 0) return static_cast<std::int32_t>(shared::round_half_up(amount * 1.5));
      f.burst(0xFFFF8A2E, 5, m.x, m.y - 1.8);
      f.sound("clank", m.x, m.y);
      return static_cast<std::int32_t>(std::max(1.0, shared::round_half_up(amount * 0.2)));
    case kHerald:
      if (f.count(kCrystal) == 0) return amount;
      f.burst(0xFFB48CFF, 6, m.x, m.y - 1.15);
      f.sound("clank", m.x, m.y);
      // Negative makes damage_mob stop before the health, the hurt timer and the hit sound.
      return -1;
    case kCrystal:
      // The crystal is still in the list here, so its death is worked out from the amount,
      // matching damage_mob's test for health below 1.
      if (amount >= m.health) {
        f.sound("shatter", m.x, m.y);
        f.shake_near(m.x, 6);
        const auto boss = std::find_if(f.sim.mobs.begin(), f.sim.mobs.end(),
                                       [&](const Mob& b) { return b.id == f.sim.boss_id && f.sim.boss_active != 0; });
        f.sim.crystal_timer = boss != f.sim.mobs.end() && boss->phase >= 2 ? 7 : 8;
      }
      return amount;
    default: return amount;
  }
}

// Called while damage_mob holds a reference into the mob list, so nothing may be added to that
// list here; the Warden's extra minions wait for pause.
void enrage(Frame& f, Mob& m) {
  m.phase = 2;
  m.state = -1;
  m.state_time = 0;
  f.sound("roar", m.x, m.y);
  f.shake_near(m.x, 14);
  f.world.say(std::string(boss_name(m.kind)) + " is enraged!");
}

}  // namespace detail

void spawn_crystals(Sim& sim, world_game::WorldGame& world, shared::Shared& shared, const Mob& herald) {
  if (!sim.level.dungeon) return;
  detail::Frame f{sim, world, shared};
  const dungeon::Dungeon& d = f.dungeon();
  const int n = herald.phase >= 2 ? 4 : 3;
  for (int j = 0; j < n; ++j) {
    // Splits the width, less 3 tiles at each side, into n equal parts and uses their centres. If
    // arena_x1 - arena_x0 is 36, three crystals stand 8, 18 and 28 tiles from the left. Odd ones
    // hang 5 rows higher.
    const double x = d.arena_x0 + 3 + (j + 0.5) * (d.arena_x1 - d.arena_x0 - 6) / n;
    const double y = d.arena_y1 - 2 - (j % 2 == 1 ? 5 : 0);
    sim.push_mob(Mob(sim.next_id++, detail::kCrystal, x, y));
    f.burst(0xFFB48CFF, 14, x, y - 0.7);
  }
  f.sound("summon", herald.x, herald.y);
}

void reset_boss(Sim& sim, Mob& boss) {
  boss.state = 0;
  boss.state_time = 0;
  boss.blocked = 0;
  // The next attack comes 1.6 to 2.4 seconds later when calm, 0.9 to 1.7 when enraged.
  boss.attack_timer = 0.8 * sim.rng.next_double() + detail::calm_or(boss, 1.6, 0.9);
}

}  // namespace dori_world::sim
