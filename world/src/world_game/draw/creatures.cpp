// Everything that moves in the world frame: the creatures with the golem's
// slam warning, the herald's shield, the warden's stun stars and health
// bars; the merchants' rumour bubbles; items on the ground; the player; and
// the projectiles.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "dori/java_cast.hpp"
#include "dori/world/arcade/ui/layout.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::draw {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

// Heights in hundredths of a tile, indexed by creature kind, so 180 is 1.8 tiles. Kinds past the
// end get 60 from creature_height.
constexpr std::array<std::int32_t, 23> kHeights = {70,  45,  50,  50,  180, 180, 70, 190, 55, 75, 70, 185,
                                                   180, 180, 180, 140, 60,  60,  60, 60,  320, 360, 230};
// Also hundredths of a tile by kind, but the table is shorter than the one for heights: kinds from
// 15 on fall back to 40 in creature_width.
constexpr std::array<std::int32_t, 15> kWidths = {45, 32, 55, 30, 32, 30, 34, 32, 32, 50, 45, 34, 32, 32, 30};

constexpr std::array<std::string_view, 12> kRumours = {
    "They say a hooded trader wanders the caves, selling maps.",
    "Bandits camp out in the Ashlands. Keep your blade close.",
    "The deeper you dig, the stranger the ore gets.",
    "Something old sleeps beneath the crypt. Don't wake it.",
    "Grandpa swears the moon used to set. Nobody believes him.",
    "Touch a thornstalk once. You won't do it twice.",
    "Forge iron at an anvil - a workbench won't do.",
    "Bring me gel and I'll brew you something that heals.",
    "The frost wisps aren't mean. Just... cold.",
    "Heard the Furnace Golem's heart still burns after it falls.",
    "Lock your door at night. Well. If we had nights.",
    "Hearts of crystal - eat one, live a little longer. True story.",
};

// Finds the simulation of the level being shown, or null when there is none, in which case the
// callers draw nothing. The pointer leads into world.sims and must not outlive that entry.
const sim::Sim* area_sim(const WorldGame& world) {
  const auto it = world.sims.find(world.level.key());
  return it == world.sims.end() ? nullptr : &it->second;
}

void warnings(const WorldGame& world, Canvas& canvas, State& state, const sim::Sim& sim, const sim::Mob& m,
              double time) {
  const double t = world.tile_px;
  const double s = world.scale;
  if (m.kind == 21 && m.state == 4 && m.state_time < 0.9) {
    const std::int32_t n = m.phase < 2 ? 3 : 5;
    // The opacity pulses between 0.2 and 0.5.
    const Colour c = rgba(1.0, 0.47, 0.157, std::min(1.0, (std::abs(std::sin(14 * time)) * 0.6 + 0.4) * 0.5));
    for (std::int32_t i = 0; i < n; ++i) {
      // Spreads the glows evenly about sync_x, 2.6 tiles apart: three stand at -2.6, 0 and 2.6,
      // five reach out to 5.2 on either side.
      const auto [gx, gy] = screen_point(world, m.sync_x + (i - (n - 1) / 2.0) * 2.6, m.y);
      draw_glow(canvas, state, c, gx, gy, 1.2 * t);
    }
  }
  if (m.kind == 22) {
    // One creature of kind 15 anywhere in the simulation keeps the shield up; when the last is
    // gone, neither the lines nor the oval are drawn.
    const bool shielded =
        std::any_of(sim.mobs.begin(), sim.mobs.end(), [](const sim::Mob& o) { return o.kind == 15; });
    if (!shielded) return;
    // The radius is 2.2 tiles and breathes by 3 pixels either way, whatever the scale.
    const double r = 3 * std::sin(3 * time) + 2.2 * t;
    const auto [cx, cy] = screen_point(world, m.x, m.y - 1.15);
    state.line_width = 1.5 * s;
    for (const sim::Mob& o : sim.mobs) {
      if (o.kind != 15) continue;
      const auto [ox, oy] = screen_point(world, o.x, o.y - 0.7);
      // The creature's id shifts the phase, so the lines to several helpers do not flicker
      // together. The opacity stays between 0.15 and 0.55.
      state.stroke = rgba(0.706, 0.51, 1.0, 0.35 + 0.2 * std::sin(o.id + 8 * time));
      ctx::Context::stroke_line(canvas, state, cx, cy, ox, oy);
    }
    state.stroke = rgba(0.784, 0.627, 1.0, 0.5);
    state.line_width = s;
    ctx::Context::stroke_oval(canvas, state, cx - r, cy - 1.2 * r, 2 * r, 2.4 * r);
    draw_glow(canvas, state, rgba(0.549, 0.353, 1.0, 0.12), cx, cy, 1.2 * r);
  }
}

void stars(const WorldGame& world, Canvas& canvas, State& state, const sim::Mob& m, double time) {
  if (m.kind != 20 || m.state != 12) return;
  const double h = creature_height(m.kind) / 100.0;
  // The phases are about a third of a turn apart. The wide cosine and the small sine make the
  // stars circle on a flat ellipse above the head.
  for (const double phi : {0.0, 2.1, 4.2}) {
    const auto [x, y] = screen_point(world, m.x + 0.9 * std::cos(5 * time + phi), m.y - h - 0.3 + 0.2 * std::sin(5 * time + phi));
    fill_box(canvas, state, shared::unpack(0xFFE08A), x, y, 2 * world.scale, 2 * world.scale);
  }
}

void bubble(const WorldGame& world, Canvas& canvas, State& state, const sim::Mob& m, std::int32_t k, double left) {
  // The bubble is fully opaque until left drops under 0.5, then fades: 0.25 gives half opacity.
  // The alpha applies to all the drawing below and must be put back to 1 at the end.
  state.global_alpha = std::min(2 * left, 1.0);
  const std::string_view text = rumour_text(k);
  // The measured text counts for at most 320 pixels and gets 18 of padding, so the box is never
  // wider than 338.
  const double b = std::min(arcade::ui::text_width({"Monocraft", 11, false}, text), 320.0) + 18;
  const auto [ax, ay] = screen_point(world, m.x, m.y - creature_height(m.kind) / 100.0 - 0.6);
  const double c = bubble_centre(ax, b, world.view_w);
  const Colour ground = rgba(0.063, 0.043, 0.047, 0.92);
  state.fill = ground;
  ctx::Context::fill_round_rect(canvas, state, c - b / 2, ay - 24, b, 24, 8, 8);
  state.stroke = rgba(1.0, 0.926, 0.926, 0.25);
  state.line_width = 1;
  ctx::Context::stroke_round_rect(canvas, state, c - b / 2 + 0.5, ay - 23.5, b - 1, 23, 8, 8);
  // The tail hangs from the creature's own position ax, not from the box centre c, so it still
  // points at the speaker when the box was pushed in from the edge of the view.
  const std::array<double, 3> xs = {ax - 5, ax + 5, ax};
  const std::array<double, 3> ys = {ay, ay, ay + 6};
  state.fill = ground;
  ctx::Context::fill_polygon(canvas, state, xs, ys, 3);
  shared::pixel_text(canvas, state, text, shared::unpack(0xF4EFEE), ctx::TextAlign::Center, c, ay - 8, 11, false);
  state.global_alpha = 1;
}

// Drawn lying along the x axis, with the head to the right, then turned by an angle in degrees.
// Moving the canvas before rotating makes the arrow turn about its own position; p is the size of
// one picture pixel.
void arrow(Canvas& canvas, State& state, double sx, double sy, double angle, double p, std::uint32_t head) {
  const shared::Saved kept(canvas, state);
  canvas.translate(sx, sy);
  canvas.rotate(angle);
  fill_box(canvas, state, shared::unpack(0x8A5A3A), -6 * p, -0.5 * p, 10 * p, 1.5 * p);
  fill_box(canvas, state, shared::unpack(head), 4 * p, -1.5 * p, 3 * p, 3 * p);
  fill_box(canvas, state, shared::unpack(0xE8E0D0), -7 * p, -1.5 * p, 2 * p, 3 * p);
}

}  // namespace

std::int32_t creature_height(std::uint32_t kind) { return kind < kHeights.size() ? kHeights[kind] : 60; }
std::int32_t creature_width(std::uint32_t kind) { return kind < kWidths.size() ? kWidths[kind] : 40; }
std::string_view rumour_text(std::int32_t k) {
  // Out of range numbers go to the nearest end: -1 gives the first rumour and 12 the last. The
  // view refers to constant text and stays valid.
  return kRumours[static_cast<std::size_t>(std::clamp(k, 0, static_cast<std::int32_t>(kRumours.size()) - 1))];
}

// Keeps the box 6 pixels inside the view: with width 200 in a view of 800 the centre stays between
// 106 and 694. In a view too narrow for the box the limits cross, which std::clamp does not allow,
// so the left limit wins.
double bubble_centre(double ax, double width, double view_w) {
  const double lo = width / 2 + 6;
  const double hi = view_w - width / 2 - 6;
  return hi < lo ? lo : std::clamp(ax, lo, hi);
}

std::optional<HealthBar> health_bar(const WorldGame& world, const sim::Mob& m) {
  // Unhurt creatures and the kinds 11, 12 and 20 upward get no bar. Refusing a maximum of zero or
  // less also protects the division below.
  if (m.kind >= 20 || m.kind == 11 || m.kind == 12 || m.health >= m.max_health || m.max_health <= 0) return std::nullopt;
  const auto [sx, sy] = screen_point(world, m.x, m.y);
  // The bar is twice the creature's width: kind 0, at 45, gets 0.9 of a tile.
  const double w = 2.0 * creature_width(m.kind) / 100 * world.tile_px;
  const double top = screen_point(world, m.x, m.y - creature_height(m.kind) / 100.0).second;
  // The product is already a double when it is divided, so no fraction is lost: 5 of 20 health
  // fills a quarter. Health below zero shows an empty bar.
  return HealthBar{sx - w / 2, top - 8, w, w * std::max(m.health, 0) / m.max_health};
}

void draw_creatures(WorldGame& world, Canvas& canvas, State& state, double time) {
  const sim::Sim* sim = area_sim(world);
  if (sim == nullptr) return;
  for (const sim::Mob& m : sim->mobs) {
    warnings(world, canvas, state, *sim, m, time);
    const auto [sx, sy] = screen_point(world, m.x, m.y);
    draw_mob(canvas, state, m, sx, sy, world.scale, time);
    stars(world, canvas, state, m, time);
    if (const std::optional<HealthBar> bar = health_bar(world, m)) {
      fill_box(canvas, state, Colour{0, 0, 0, 0.5F}, bar->x, bar->y, bar->width, 3);
      fill_box(canvas, state, shared::unpack(0xE0333A), bar->x, bar->y, bar->filled, 3);
    }
  }
  // A second pass, so that a bubble lies over every creature and not just over those drawn before
  // its speaker.
  for (const sim::Mob& m : sim->mobs) {
    const auto it = world.rumours.find(m.id);
    if (it != world.rumours.end()) {
      bubble(world, canvas, state, m, static_cast<std::int32_t>(it->second.first), it->second.second);
    }
  }
}

// Up to 3 pixels up or down; the party id shifts the phase so that items lying together do not bob
// as one.
double drop_bob(std::int64_t party_id, double time) { return 3 * std::sin(static_cast<double>(party_id % 7) + 3 * time); }

// On the ground the legs swing up to 38 degrees either way, scaled by walk_blend. In the air they
// hold a fixed pose, wider while rising, which is negative vy.
double player_swing(const WorldGame& world) {
  if (world.grounded) return std::sin(world.walk_phase * kPi) * 38 * world.walk_blend;
  return world.vy < 0 ? 22 : 12;
}

void draw_players(WorldGame& world, shared::Shared& shared, Canvas& canvas, State& state, double time) {
  const double t = world.tile_px;
  const std::string here = level_name(world.level);
  for (const RemotePlayer& p : jmap::players_in_level(world.players, here)) {
    if (p.hit_flash > 0) state.global_alpha = 0.5;
    // The stride follows how far the shown position lags behind the reported one: no gap leaves a
    // fifth of the swing, and a gap of 0.1 tiles or more gives all of it.
    const double swing = std::sin(p.walk * kPi) * 38 * std::min(std::abs(p.x - p.shown_x) * 8 + 0.2, 1.0);
    const auto [sx, sy] = screen_point(world, p.shown_x, p.shown_y);
    draw_player_figure(world, canvas, state, p.skin ? p.skin : shared::default_skin(), p.facing,
                       static_cast<std::uint32_t>(p.held), sx, sy, swing, p.hand_anim, p.pose_blend, 1.0,
                       static_cast<std::uint32_t>(p.armor), false);
    // Put back before the name is drawn, so a player who was just hit fades but the name tag does
    // not.
    state.global_alpha = 1;
    const double tag_y = shared::round_half_up((p.shown_y - 1.85 - 0.5 - world.cam_y) * t + world.view_h / 2);
    shared::pixel_text(canvas, state, p.name, shared::unpack(world.friendly_fire ? 0xFF8A8F : 0xF4EFEE),
                       ctx::TextAlign::Center, sx, tag_y, 11, false);
  }
  for (const Drop& d : world.drops) {
    if (d.level != here) continue;
    const auto [sx, sy] = screen_point(world, d.x, d.y);
    const double b = drop_bob(d.party_id, time);
    const double size = 0.62 * t;
    draw_glow(canvas, state, rgba(1.0, 0.941, 0.863, 0.18), sx, sy + b - size / 2, size);
    draw_whole(canvas, state, items::icon(static_cast<std::int32_t>(d.item)).get(), sx - size / 2, sy + b - size, size,
               size);
    if (d.count >= 2) {
      shared::pixel_text(canvas, state, std::to_string(d.count), shared::unpack(0xF4EFEE), ctx::TextAlign::Right,
                         sx + size / 2, sy + b, 9, true);
    }
  }
  // Hides only the local player while dead. The other players and the items come earlier in the
  // method so that they stay visible.
  if (world.dead_timer > 0) return;
  // Blinks by counting fourteenths: at 0.45 the count is 6, even, and the figure is faint; at 0.5
  // it is 7 and the figure is solid.
  if (world.hurt_time > 0 && dori::java::to_int(14 * world.hurt_time) % 2 == 0) state.global_alpha = 0.45;
  const shared::SpriteSet skin = shared.skin ? shared.skin : shared::default_skin();
  const auto [sx, sy] = screen_point(world, world.px, world.py);
  // Folds a selection of 36 or more back into slots 0 to 35.
  const std::uint32_t held = world.inventory[static_cast<std::size_t>(world.selected % 36)].first;
  draw_player_figure(world, canvas, state, skin, world.facing, held, sx, sy, player_swing(world), world.hand_anim,
                     world.pose_blend, world.turn_anim, static_cast<std::uint32_t>(world.armor), true);
  state.global_alpha = 1;
}

// Grows evenly to 3.2 tiles until age 0.15 and then holds. With 32 pixel tiles, age 0.075 gives
// 51.2 pixels.
double eruption_height(double age, double tile_px) { return 3.2 * tile_px * std::min(age / 0.15, 1.0); }

void draw_projectiles(WorldGame& world, Canvas& canvas, State& state, double time) {
  const sim::Sim* sim = area_sim(world);
  if (sim == nullptr) return;
  const double t = world.tile_px;
  const double p = t / 16;
  for (const sim::Projectile& q : sim->projectiles) {
    const auto [sx, sy] = screen_point(world, q.x, q.y);
    switch (q.kind) {
      case 0:
      // Both kinds fly point first, since the angle comes from the velocity; they differ only in
      // the colour of the head.
      case 5: arrow(canvas, state, sx, sy, std::atan2(q.vy, q.vx) * 180 / kPi, p, q.kind == 0 ? 0xC9C0B8 : 0xF4EFEE); break;
      case 1:
        draw_glow(canvas, state, rgba(1.0, 0.51, 0.196, 0.55), sx, sy, 16 * p);
        fill_box(canvas, state, shared::unpack(0xFF6A2A), sx - 3 * p, sy - 3 * p, 6 * p, 6 * p);
        fill_box(canvas, state, shared::unpack(0xFFE08A), sx - 1.5 * p, sy - 1.5 * p, 3 * p, 3 * p);
        break;
      case 2:
        draw_glow(canvas, state, rgba(0.627, 0.392, 1.0, 0.6), sx, sy, 14 * p);
        fill_box(canvas, state, shared::unpack(0x8A5AE0), sx - 3 * p, sy - 3 * p, 6 * p, 6 * p);
        fill_box(canvas, state, shared::unpack(0xEADCFF), sx - p, sy - p, 2 * p, 2 * p);
        break;
      // The braces give the saved canvas state its own scope, so the spin ends with this case and
      // does not turn the next projectile.
      case 3: {
        const shared::Saved kept(canvas, state);
        canvas.translate(sx, sy);
        canvas.rotate(720 * time);
        fill_box(canvas, state, shared::unpack(0xE8DEC8), -p, -3 * p, 2 * p, 6 * p);
        break;
      }
      case 4:
        draw_glow(canvas, state, rgba(1.0, 0.902, 0.824, 0.35), sx, sy - 7 * p, 16 * p);
        for (int j = 0; j < 4; ++j) {
          // Each of the four bars flickers between 5.6 and 14 picture pixels, j putting them out
          // of step. They stand on sy and grow upward.
          const double h = 14 * p * (0.4 + 0.6 * std::abs(std::sin(20 * time + j)));
          fill_box(canvas, state, rgba(0.91, 0.871, 0.784, 0.85), sx - 6 * p + 3 * p * j, sy - h, 2 * p, h);
        }
        break;
      case 6: {
        const double e = eruption_height(q.age, t);
        draw_glow(canvas, state, rgba(1.0, 0.47, 0.157, 0.5), sx, sy - e / 2, 1.4 * t);
        fill_box(canvas, state, shared::unpack(0xFF6A2A), sx - 0.45 * t, sy - e, 0.9 * t, e);
        fill_box(canvas, state, shared::unpack(0xFFE08A), sx - 0.2 * t, sy - e, 0.4 * t, e);
        break;
      }
      default: break;
    }
  }
}

}  // namespace dori_world::world_game::draw
