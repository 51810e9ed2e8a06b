#include "dori/ui/aura_fx/render.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/canvas/gfx/path.hpp"
#include "dori/ui/effects/draw_list.hpp"

namespace dori_ui::aura_fx {

namespace {

using dori_canvas::context::Canvas;
using dori_canvas::context::Color;
using dori_canvas::context::Context;
using dori_canvas::context::State;
using effects::DrawCmd;
using effects::DrawKind;

Color colour_of(std::uint32_t rgb, double a) {
  return Color{static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
               static_cast<float>(rgb & 255) / 255.0f, static_cast<float>(a)};
}

// A sprite lying on the ground is squashed to 0.28 of its height.
bool lies_flat(std::uint32_t style) { return (style & effects::kSpriteFlat) || (style & 0xFFu) == 2; }

void paint_cmd(Canvas& canvas, State& state, const DrawCmd& c, double alpha_scale) {
  const double a = std::clamp(alpha_scale * c.alpha, 0.0, 1.0);
  if (!(a > 0)) return;
  const Color paint = colour_of(c.color, a);
  state.fill = paint;
  switch (c.kind) {
    case DrawKind::Glow: {
      const double s = std::max(c.size, 1.0);
      const double h = c.style == effects::kGlowFlat ? 0.22 * s : s;
      Context::fill_oval(canvas, state, c.x - s, c.y - h, 2 * s, 2 * h);
      break;
    }
    case DrawKind::Sprite: {
      const double s = std::max(c.size, 1.0);
      const double h = lies_flat(c.style) ? 0.28 * s : s;
      Context::fill_oval(canvas, state, c.x - s, c.y - h, 2 * s, 2 * h);
      break;
    }
    case DrawKind::Line:
      state.stroke = paint;
      state.line_cap = dori_canvas::context::LineCap::Round;
      state.line_width = std::isfinite(c.size) ? std::max(0.4 * c.size, 0.6) : 0.6;
      Context::stroke_line(canvas, state, c.x, c.y, c.param1, c.param2);
      break;
    case DrawKind::Glyph: {
      const double w = std::max(c.size, 1.0);
      const double h = std::max(c.param1, 1.0);
      Context::fill_rect(canvas, state, c.x - w / 2, c.y - h / 2, w, h);
      break;
    }
    case DrawKind::Quad: {
      const std::array<double, 4> xs{c.corners[0], c.corners[2], c.corners[4], c.corners[6]};
      const std::array<double, 4> ys{c.corners[1], c.corners[3], c.corners[5], c.corners[7]};
      Context::fill_polygon(canvas, state, xs, ys, 4);
      break;
    }
  }
}

dori_canvas::gfx::Path outline(const std::vector<double>& flat) {
  dori_canvas::gfx::Path path;
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2) {
    if (i == 0)
      path.move_to(flat[i], flat[i + 1]);
    else
      path.line_to(flat[i], flat[i + 1]);
  }
  if (flat.size() >= 2) path.close();
  return path;
}

}  // namespace

void render_draw_list(Canvas& canvas, State& state, std::span<const DrawCmd> cmds, bool front, bool additive) {
  state.blend_mode = additive ? dori_canvas::context::BlendMode::Add : dori_canvas::context::BlendMode::SrcOver;
  const double alpha_scale = additive ? 1.0 : 1.3;
  const State kept = state;
  for (const DrawCmd& c : cmds) {
    if (!c.clip) {
      // A NaN depth counts as behind.
      if (front == (c.depth < 0)) paint_cmd(canvas, state, c, alpha_scale);
      continue;
    }
    canvas.save();
    canvas.clip_path(outline(front ? c.clip->front_clip : c.clip->back_clip), dori_canvas::gfx::ClipOp::Intersect,
                     true);
    paint_cmd(canvas, state, c, alpha_scale);
    canvas.restore();
  }
  state = kept;
  state.blend_mode = dori_canvas::context::BlendMode::SrcOver;
}

void draw_figure(Canvas& canvas, State& state, double cx, double cy, double u) {
  state.blend_mode = dori_canvas::context::BlendMode::SrcOver;
  struct Part {
    double x, y, w, h;
    std::uint32_t rgb;
  };
  const Part parts[] = {{cx - 4 * u, cy - 20 * u, 8 * u, 8 * u, 0x2A2A34},   // head
                        {cx - 4 * u, cy - 12 * u, 8 * u, 12 * u, 0x2A2A34},  // body
                        {cx - 8 * u, cy - 12 * u, 4 * u, 12 * u, 0x242430},  // arms
                        {cx + 4 * u, cy - 12 * u, 4 * u, 12 * u, 0x242430},
                        {cx - 4 * u, cy, 8 * u, 10 * u, 0x26262F}};  // legs
  for (const Part& p : parts) {
    state.fill = colour_of(p.rgb, 1.0);
    Context::fill_round_rect(canvas, state, p.x, p.y, p.w, p.h, u, u);
  }
}

}  // namespace dori_ui::aura_fx
