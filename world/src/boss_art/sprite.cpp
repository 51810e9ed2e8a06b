// The boss pictures of a thread, drawing a part with its hurt flash, and
// the motes rising behind a boss.

#include <algorithm>
#include <cmath>

#include "dori/world/boss_art.hpp"
#include "dori/world/fdlibm.hpp"
#include "dori/world/items/kit.hpp"
#include "mob_art/cached.hpp"

namespace dori_world::boss_art {

namespace {

// One cache for each thread, so no lock is needed, but clear_cache empties only that of the thread
// calling it.
mob_art::Cache& cache() {
  thread_local mob_art::Cache pictures;
  return pictures;
}

// The fraction of v, with v's sign.
double fraction(double v) { return v - std::trunc(v); }

}  // namespace

std::string key(std::string_view name, std::int32_t frame, bool flash) {
  return std::string(name) + std::to_string(frame) + (flash ? "true" : "false");
}

Picture sprite(std::string_view name, std::int32_t frame, bool flash) {
  // The lambda borrows name and frame by reference, so it may run only during this call and must
  // not be stored.
  return mob_art::cached(cache(), key(name, frame, flash), flash, [&] { return paint(name, frame); });
}

void clear_cache() { cache().clear(); }

void draw(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, std::string_view name,
          std::int32_t frame, bool hurt, double x, double y, double scale) {
  using dori_canvas::context::Context;
  const Picture normal = sprite(name, frame, false);
  const Picture flash = sprite(name, frame, true);
  const double w = normal->width();
  const double h = normal->height();
  const double dx = items::round_half_up(x);
  const double dy = items::round_half_up(y);
  Context::draw_image(canvas, state, *normal, 0, 0, w, h, dx, dy, w * scale, h * scale);
  if (!hurt) return;
  // Only the flash is drawn at 0.8; the normal picture uses the alpha the caller set. After a hurt
  // draw the alpha is 1, whatever it was before.
  state.global_alpha = 0.8;
  Context::draw_image(canvas, state, *flash, 0, 0, w, h, dx, dy, w * scale, h * scale);
  state.global_alpha = 1;
}

Mote mote(int i, double scale, double time, double width, double height) {
  const double d = 1.7 * i;
  // The mote's age, running from 0 to 1 and starting over every 0.625 of time, offset by i. At i =
  // 0 and time 0.125 it is 0.2: young, opacity 0.8, side 2 times scale, risen by 3.6 before
  // scaling.
  const double h = fraction(1.6 * time + d);
  const double g = 0.85 * fraction(0.37 * d) + 0.15;
  Mote m;
  m.young = h < 0.4;
  m.opacity = 1 - h;
  // Near the end of its life the side would round to 0, so it is held at 1 before scaling.
  m.side = std::max(items::round_half_up((1 - h) * 3), 1) * scale;
  m.x = items::round_half_up(fdlibm::sin(3.1 * d) * width * 0.5 * scale);
  m.y = items::round_half_up((-height * g - 18 * h) * scale);
  return m;
}

void embers(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
            const dori_canvas::color::Color& old_colour, const dori_canvas::color::Color& young_colour,
            double scale, double time, double width, double height) {
  // Nothing is kept between frames: each mote follows from its index and the time. Positions are
  // relative to the canvas's current origin, and state.fill is left at the last colour used.
  for (int i = 0; i < 18; ++i) {
    const Mote m = mote(i, scale, time, width, height);
    if (m.side <= 0) continue;
    state.fill = (m.young ? young_colour : old_colour).derive_color(1, 1, m.opacity);
    dori_canvas::context::Context::fill_rect(canvas, state, m.x, m.y, m.side, m.side);
  }
}

}  // namespace dori_world::boss_art
