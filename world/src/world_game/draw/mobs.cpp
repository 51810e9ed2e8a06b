// One creature on screen: its shadow, its glow, the frame of its animation
// and the hurt flash; the herald's shield crystals; and the three bosses
// with their weapons, eyes, warning poses and enrage flames. Everything is
// drawn about the feet and mirrored as a whole for a creature facing left.

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/java_cast.hpp"
#include "dori/world/boss_art.hpp"
#include "dori/world/mob_art.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::draw {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

// Halves go up, also below zero, so -2.5 becomes -2 where std::round gives -3. NaN becomes 0.
double round(double v) { return std::isnan(v) ? 0 : std::floor(v + 0.5); }
std::int32_t trunc(double v) { return dori::java::to_int(v); }

void ordinary(Canvas& canvas, State& state, const sim::Mob& m, double s, double time) {
  // Glows are drawn before the picture so that they lie behind it. Kinds not listed have none.
  switch (m.kind) {
    case 3: draw_glow(canvas, state, web(0xA0DCFF, 0.35), 0, -12 * s, 16 * s); break;
    case 6:
    case 9: draw_glow(canvas, state, web(0xFF7828, 0.28), 0, -10 * s, 18 * s); break;
    case 7:
    case 8: draw_glow(canvas, state, web(0x965AFF, 0.32), 0, -14 * s, 20 * s); break;
    // This glow flickers between 0.30 and 0.40 and sits ahead of the body; draw_mob's mirroring
    // keeps it in front when the creature faces left.
    case 11: draw_glow(canvas, state, web(0xFFBE6E, 0.35 + 0.05 * std::sin(6 * time)), 7 * s, -14 * s, 26 * s); break;
    default: break;
  }
  const std::int32_t e = mob_frame(m);
  const mob_art::Picture p = mob_art::sprite(static_cast<std::int32_t>(m.kind), e, false);
  // With no picture for this kind and frame, only the shadow and any glow are seen.
  if (!p) return;
  const double w = p->width();
  const double h = p->height();
  const bool hover = m.kind == 1 || m.kind == 3 || m.kind == 6 || m.kind == 8;
  // Hovering kinds bob in whole art pixels: the rounded wave runs from -1 to 2, which moves the
  // picture between s down and 2 * s up. The others keep their bottom edge at the feet.
  const double b = hover ? -s * round(1.5 * std::sin(4 * m.age)) : 0;
  if (m.kind == 7 && m.telegraph > 0) state.global_alpha = 0.4;
  const double x = round(-w * s / 2);
  const double y = round(b - h * s);
  draw_whole(canvas, state, p.get(), x, y, w * s, h * s);
  if (m.hurt_timer > 0) {
    // The flash is a second picture laid over the first at the same place. It sets its own alpha,
    // so it shows strongly even over a body faded to 0.4.
    state.global_alpha = 0.85;
    draw_whole(canvas, state, mob_art::sprite(static_cast<std::int32_t>(m.kind), e, true).get(), x, y, w * s, h * s);
  }
  state.global_alpha = 1;
}

void crystal(Canvas& canvas, State& state, const sim::Mob& m, double s, double time) {
  // Adding the id shifts the wave, so crystals with different ids don't all pulse in step.
  draw_glow(canvas, state, web(0xA06EFF, 0.4 + 0.15 * std::sin(5 * time + m.id)), 0, -10 * s, 22 * s);
  for (const CrystalSquare& q : crystal_squares(m.hurt_timer > 0, s)) {
    // Sides are rounded up because the positions are rounded one by one. At s = 1.5 neighbouring
    // squares may start 2 pixels apart, and a 1-pixel square would leave a gap.
    fill_box(canvas, state, shared::unpack(q.colour), q.x, q.y, std::ceil(s), std::ceil(s));
  }
  fill_box(canvas, state, shared::unpack(0xFFFFFF), round(-s), round(-16 * s), s, 2 * s);
}

void warden(Canvas& canvas, State& state, const sim::Mob& m, double s, double time) {
  const bool flash = m.hurt_timer > 0;
  const bool enraged = m.phase >= 2;
  const bool braced = m.telegraph > 0 || (m.state == 1 && m.state_time < 0.7);
  std::int32_t c = 0;
  // Frame 3 is the braced pose and wins over walking; it is also held for the first half second of
  // state 2. Otherwise a moving body alternates frames 1 and 2, and a still one uses 0.
  if (braced || (m.state == 2 && m.state_time < 0.5)) {
    c = 3;
  } else if (std::abs(m.vx) > 0.4) {
    c = trunc(6 * m.age) % 2 + 1;
  }
  // The braced pose sits 3 art pixels lower, so the eyes, their glow and the cracks are moved down
  // by the same amount to stay on the body.
  const double e = c == 3 ? 3 : 0;
  if (enraged) draw_glow(canvas, state, web(0xFF2832, 0.22 + 0.1 * std::sin(8 * time)), 0, -40 * s, 56 * s);
  const shared::Saved lean(canvas, state);
  // The lean starts at 0.7 in state 1, just when the bracing for that state ends. It turns
  // everything drawn after it, the sword included.
  canvas.rotate(m.state == 1 && m.state_time >= 0.7 ? 8 : 0);
  {
    // The inner scope keeps the sword's own shift and turn away from the body. The sword is drawn
    // first and so lies behind it.
    const shared::Saved sword(canvas, state);
    canvas.translate(14 * s, -44 * s);
    double turn = 160 + 6 * std::sin(2 * time);
    if (m.state == 1) turn = -80;
    // The sword swings from 200 to 140 degrees over half a second and then holds.
    if (m.state == 3) turn = 200 - 60 * std::min(2 * m.state_time, 1.0);
    canvas.rotate(turn);
    boss_art::draw(canvas, state, "warden_sword", 0, flash, -6 * s, -4 * s, s);
  }
  // Enraged art uses the same poses 10 frames further on, so the braced frame 3 becomes 13.
  boss_art::draw(canvas, state, "warden", enraged ? c + 10 : c, flash, -22 * s, -74 * s, s);
  const std::uint32_t eye = braced || enraged ? 0xFF3B44 : 0xB3232B;
  fill_box(canvas, state, shared::unpack(eye), round(-5 * s), round((e - 55) * s), 3 * s, s);
  fill_box(canvas, state, shared::unpack(eye), round(s), round((e - 55) * s), 3 * s, s);
  draw_glow(canvas, state, shared::unpack(eye).derive_color(1, 1, braced ? 0.7 : 0.45), 0, (e - 55) * s,
            braced ? 26 * s : 16 * s);
  if (enraged) {
    boss_art::embers(canvas, state, shared::unpack(0xD7262D), shared::unpack(0xFFB060), s, time, 40, 70);
    // Positions are in art pixels from the feet, with negative y upwards, so they must follow any
    // change to the body picture.
    constexpr std::array<std::pair<int, int>, 8> kCracks = {
        {{-6, -44}, {-5, -43}, {-4, -41}, {3, -38}, {4, -37}, {5, -35}, {-2, -32}, {-1, -31}}};
    for (const auto& [x, y] : kCracks) fill_box(canvas, state, shared::unpack(0xFF5A3A), round(x * s), round((e + y) * s), s, s);
  }
}

void golem(Canvas& canvas, State& state, const sim::Mob& m, double s, double time) {
  const bool flash = m.hurt_timer > 0;
  const bool enraged = m.phase >= 2;
  // A pulse between 0 and 1 that drives the glows and the grille; it runs faster when enraged.
  const double q = 0.5 * std::sin((enraged ? 10 : 4) * time) + 0.5;
  double a = 8;
  if (m.state == 6) a = 85.5;
  // State 5 raises the arms from 8 to 163 degrees over 0.6 seconds; halfway, at 0.3, they are at
  // 85.5, the angle state 6 holds.
  if (m.state == 5) a = std::min(m.state_time / 0.6, 1.0) * 155 + 8;
  const std::int32_t c = std::abs(m.vx) > 0.3 ? trunc(4 * m.age) % 2 + 1 : 0;
  draw_glow(canvas, state, web(0xFF6E28, 0.16 + 0.12 * q), 0, -44 * s, (enraged ? 70 : 52) * s);
  const auto arm = [&](double side, double turn) {
    const shared::Saved kept(canvas, state);
    canvas.translate(side * 21 * s, -56 * s);
    canvas.rotate(turn);
    boss_art::draw(canvas, state, "golem_arm", 0, flash, -9 * s, -2 * s, s);
  };
  // One arm is drawn before the body and the other after it, which puts them behind and in front.
  // The angle is negated so that they turn in opposite directions.
  arm(-1, -a);
  boss_art::draw(canvas, state, "golem", enraged ? c + 10 : c, flash, -28 * s, -84 * s, s);
  // Heat comes before rage: white while heat is left, then pale yellow if enraged, else orange.
  const Colour k = shared::unpack(m.heat > 0 ? 0xFFFFFF : enraged ? 0xFFE6A0 : 0xFF8A2E);
  draw_glow(canvas, state, k.derive_color(1, 1, 0.55 + 0.25 * q), 0, -40 * s, (16 + 8 * q) * s);
  const Colour grille = k.derive_color(1, 1, 0.65 + 0.3 * q);
  for (const double x : {-5.5, -2.5, 0.5, 3.5, 6.5}) fill_box(canvas, state, grille, round(x * s), round(-44 * s), 2 * s, 10 * s);
  const Colour eye = shared::unpack(m.telegraph > 0 ? 0xFFFFFF : 0xFFE6A0);
  fill_box(canvas, state, eye, round(-6 * s), round(-66 * s), 4 * s, 2 * s);
  fill_box(canvas, state, eye, round(3 * s), round(-66 * s), 4 * s, 2 * s);
  if (m.telegraph > 0) draw_glow(canvas, state, web(0xFFE6A0, 0.6), 0, -65 * s, 20 * s);
  arm(1, a);
  if (enraged) boss_art::embers(canvas, state, shared::unpack(0xFF6A2A), shared::unpack(0xFFE6A0), s, time, 54, 84);
}

void herald(Canvas& canvas, State& state, const sim::Mob& m, double s, double time) {
  const bool flash = m.hurt_timer > 0;
  const bool enraged = m.phase >= 2;
  const double alpha = herald_alpha(m);
  state.global_alpha = alpha;
  const double b = round(2 * std::sin(2.4 * time));
  draw_glow(canvas, state, web(0x8C50FF, 0.28), 0, (b - 32) * s, (enraged ? 70 : 54) * s);
  boss_art::draw(canvas, state, "herald", trunc(4 * time) % 2 + (enraged ? 10 : 0), flash, -25 * s, (b - 68) * s, s);
  // The fade is set again after the art calls in this function, so the boxes and glows that follow
  // don't depend on what those calls leave in the state.
  state.global_alpha = alpha;
  fill_box(canvas, state, shared::unpack(0xEADCFF), round(-4 * s), round((b - 56) * s), 8 * s, 4 * s);
  const bool warn = m.telegraph > 0;
  fill_box(canvas, state, shared::unpack(warn ? 0xFF3B44 : 0x6E3FD0), round((m.facing - 1) * s), round((b - 55) * s), 3 * s,
       2 * s);
  draw_glow(canvas, state, warn ? web(0xFF3C46, 0.6) : web(0xC8A0FF, 0.45), 0, (b - 54) * s, (warn ? 24 : 14) * s);
  // In states 8 and 9 the hands spread and rise by up to 6 art pixels over 0.4 seconds. In every
  // other state r is 0, which also leaves out their glow.
  const double r = m.state == 8 || m.state == 9 ? std::min(m.state_time / 0.4, 1.0) : 0;
  for (const double side : {-1.0, 1.0}) {
    const double x = 2 * std::sin(2 * time + side) + side * (22 + 6 * r);
    const double y = 2 * std::cos(2.2 * time + side) + (b - 36) - 6 * r;
    boss_art::draw(canvas, state, "herald_hand", 0, flash, (x - 7) * s, y * s, s);
    state.global_alpha = alpha;
    if (r > 0) draw_glow(canvas, state, web(0xB482FF, std::min(0.5 * r, 1.0)), x * s, (y + 7) * s, 12 * s);
  }
  if (enraged) {
    boss_art::embers(canvas, state, shared::unpack(0x8A5AE0), shared::unpack(0xFF6B70), s, time, 46, 66);
    state.global_alpha = alpha;
  }
  const std::int32_t n = enraged ? 7 : 5;
  const double speed = enraged ? 2.6 : 1.6;
  for (std::int32_t i = 0; i < n; ++i) {
    // Spaces the shards evenly round a flat ellipse, 18 wide and 5 high from its centre, and turns
    // them with time. With 5 shards they stand 72 degrees apart.
    const double th = 2 * kPi * i / n + speed * time;
    const double x = 18 * std::cos(th);
    const double y = 5 * std::sin(th) + b - 63;
    fill_box(canvas, state, shared::unpack(i % 2 == 0 ? 0xB48CFF : 0xEADCFF), round((x - 1) * s), round(y * s), 2 * s, 5 * s);
    fill_box(canvas, state, shared::unpack(0x5B3BA8), round(x * s), round(y * s), s, 5 * s);
  }
  state.global_alpha = 1;
}

}  // namespace

std::int32_t mob_frame(const sim::Mob& m) {
  const bool moving = std::abs(m.vx) > 0.3;
  switch (m.kind) {
    case 0:
    case 9:
    // Being off the ground wins over the attack pose, which shows while attack_timer is 0.3 or
    // more.
    case 10: return !m.on_ground ? 2 : (m.attack_timer >= 0.3 ? 1 : 0);
    case 2: return moving ? trunc(12 * m.age) % 2 : 0;
    case 4:
    case 5:
    case 7:
    case 13:
    // Frame 0 is for standing, and walking alternates 1 and 2: at age 1.0, 7 % 2 + 1 gives 2.
    case 14: return moving ? trunc(7 * m.age) % 2 + 1 : 0;
    case 11: return trunc(2.5 * m.age) % 2;
    // The id picks one of three looks, whose frames start at 0, 10 and 20. Id 5 on walking frame 1
    // gives 21, and a creature keeps its look for as long as it keeps its id.
    case 12: return (std::abs(m.vx) > 0.2 ? trunc(6 * m.age) % 2 + 1 : 0) + 10 * static_cast<std::int32_t>(floor_mod(m.id, 3));
    default: return trunc(9 * m.age) % 2;
  }
}

std::vector<CrystalSquare> crystal_squares(bool hurt, double s) {
  struct Spire {
    int column;
    int rows;
    int width;
  };
  std::vector<CrystalSquare> out;
  // Order matters: the two side spires come after the middle one and are painted over it where
  // they overlap.
  for (const Spire& sp : {Spire{0, 22, 4}, Spire{-4, 14, 3}, Spire{4, 16, 3}}) {
    const double mid = 0.55 * sp.rows;
    for (int n = 0; n < sp.rows; ++n) {
      // The half-width grows from nothing at the foot to the full width at 0.55 of the height,
      // then narrows again. For the 22-row spire the middle is 12.1: row 0 gives k = 0, one
      // square; row 12 gives 4, nine squares; the top row gives 2, five squares.
      const std::int32_t k = trunc(std::ceil((1 - std::abs(n - mid) / mid) * sp.width));
      for (std::int32_t i = -k; i <= k; ++i) {
        const std::uint32_t colour = hurt ? 0xFFFFFF : i < 0 ? 0xEADCFF : i == 0 ? 0xB48CFF : 0x6E3FD0;
        out.push_back({round((sp.column + i) * s), round((-2 - n) * s), colour, n, sp.column});
      }
    }
  }
  return out;
}

double herald_alpha(const sim::Mob& m) {
  if (m.state != 7) return 1;
  // The cosine takes the fade from 1 down and back up within 0.9 seconds. At 0.45 it reaches zero,
  // and the floor of 0.15 keeps the herald faintly visible.
  return std::max(std::abs(std::cos(std::min(m.state_time / 0.9, 1.0) * kPi)), 0.15);
}

void draw_mob(Canvas& canvas, State& state, const sim::Mob& m, double sx, double sy, double s, double time) {
  const shared::Saved kept(canvas, state);
  canvas.translate(round(sx), round(sy));
  // The mirroring comes after the move to the feet, so it flips about the creature and not about
  // the canvas edge.
  if (m.facing < 0) canvas.scale(-1, 1);
  // Kinds above 22 take a fixed width of 40 and are not looked up in the stats.
  const double w = m.kind > 22 ? 40 : sim::mob_stats(m.kind).width;
  state.fill = Colour{0, 0, 0, 0.25F};
  // The shadow is centred on the feet and drawn before the creature, so it lies beneath. A width
  // of 40 at s = 2 gives an oval 25.6 by 6 pixels.
  ctx::Context::fill_oval(canvas, state, -0.16 * w * s, -1.5 * s, 0.32 * w * s, 3 * s);
  switch (m.kind) {
    case 20: warden(canvas, state, m, s, time); break;
    case 21: golem(canvas, state, m, s, time); break;
    case 22: herald(canvas, state, m, s, time); break;
    case 15: crystal(canvas, state, m, s, time); break;
    default: ordinary(canvas, state, m, s, time); break;
  }
}

}  // namespace dori_world::world_game::draw
