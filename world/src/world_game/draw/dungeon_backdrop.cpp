// Behind a dungeon: a dark gradient in the theme's colours, nine pillars
// scrolling at a quarter of the camera's speed and fourteen rising motes.

#include <algorithm>
#include <cmath>

#include "dori/java_cast.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::draw {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

// d moved f of the way toward w, each channel clamped; opaque.
Colour toward_wall(const Colour& d, const Colour& w, float f) {
  const auto c = [f](float a, float b) { return std::clamp(a + (b - a) * f, 0.0F, 1.0F); };
  return {c(d.red, w.red), c(d.green, w.green), c(d.blue, w.blue), 1};
}

}  // namespace

// Returns the left edge and the width. Positions repeat every w + 200 pixels and start at -100.
// The widest pillar, i = 8, is 26 + 28 + 20 = 74 pixels, so a pillar wraps round only while out of
// view.
std::pair<double, double> pillar(std::int32_t i, double w, double scroll) {
  const std::int64_t period = dori::java::to_int(w + 200);
  // With w = 800 and scroll = 400, pillar 2 gives 422 - 100 = 322 and so stands at x = 222.
  const double x = static_cast<double>(floor_mod(dori::java::to_int(211.0 * i - 0.25 * scroll), period)) - 100;
  return {x, 26.0 + 14 * (i % 3) + 10 * (i / 3)};
}

std::pair<double, double> mote(std::int32_t n, double w, double h, double scroll, double time) {
  // The width is raised to at least 1, since the remainder below cannot be taken by zero.
  const std::int64_t q = dori::java::to_int(std::floor(std::max(w, 1.0)));
  const std::int32_t k = n - 8;
  const double x = static_cast<double>(floor_mod(dori::java::to_int(97.0 * k - 0.1 * scroll + 6 * time), q));
  // The speed equals n, so later motes rise faster. The remainder brings a mote that leaves at the
  // top back in at the bottom.
  return {x, h - std::fmod(53.0 * k + n * time, h)};
}

void draw_dungeon_backdrop(const WorldGame& world, Canvas& canvas, State& state, double w, double h, double time) {
  // Reads the level's dungeon without a test, so this may be called only while the level is a
  // dungeon.
  const std::uint8_t theme = world.dungeon(*world.level.dungeon).theme;
  const Colour d = deep_colour(theme);
  const Colour wall = wall_colour(theme);
  ctx::LinearGradient sky;
  sky.end_y = h;
  sky.stops = {{0, {0, 0, 0, 1}}, {0.6, d}, {1, toward_wall(d, wall, 0.35F)}};
  state.fill = std::move(sky);
  ctx::Context::fill_rect(canvas, state, 0, 0, w, h);
  // The camera position in pixels; pillars take a quarter of it and motes a tenth, which makes the
  // motes seem farther away.
  const double scroll = world.tile_px * world.cam_x;
  for (std::int32_t i = 0; i < 9; ++i) {
    const auto [x, pw] = pillar(i, w, scroll);
    state.fill = toward_wall(d, wall, i % 2 == 0 ? 0.12F : 0.18F);
    ctx::Context::fill_rect(canvas, state, x, 0, pw, h);
    state.fill = toward_wall(d, wall, 0.2F);
    ctx::Context::fill_rect(canvas, state, x, 0.2 * h + 7 * i, pw, 6);
  }
  const Colour glow = wall.derive_color(1.0, 1.6, 0.35);
  for (std::int32_t n = 8; n <= 21; ++n) {
    const auto [x, y] = mote(n, w, h, scroll, time);
    draw_glow(canvas, state, glow, x, y, 10);
  }
}

}  // namespace dori_world::world_game::draw
