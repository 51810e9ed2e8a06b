/*
 * Turns effect draw commands into canvas calls. render_draw_list picks the commands of the back or
 * the front pass, sets blending and clips, and gives each to paint_cmd, which works out opacity
 * and colour and chooses the routine for its kind. painted_box estimates the area the same
 * commands cover without drawing them, so its sizes have to follow those of the paint routines.
 * Pictures come from the sprite cache or, for quads and sprites, from the atlas.
 */
#include "dori/ui/aura_fx/render.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dori/canvas/gfx/path.hpp"
#include "dori/ui/aura_fx/atlas_cells.hpp"
#include "dori/ui/aura_fx/sprite_cache.hpp"
#include "dori/ui/effects/draw_list.hpp"

namespace dori_ui::aura_fx {

namespace {

using dori_canvas::context::BlendMode;
using dori_canvas::context::Canvas;
using dori_canvas::context::Color;
using dori_canvas::context::Context;
using dori_canvas::context::State;
using effects::DrawCmd;
using effects::DrawKind;

// The top byte of the word is ignored; opacity comes only from a.
Color colour_of(std::uint32_t rgb, double a) {
  return Color{static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
               static_cast<float>(rgb & 255) / 255.0f, static_cast<float>(a)};
}

// The context's save and restore: the canvas with the drawing state.
class Saved {
 public:
  // The canvas's save covers its transform and clip, but the drawing state is a separate object,
  // so it is copied here and moved back by the destructor, on an early return too.
  Saved(Canvas& canvas, State& state) : canvas_(canvas), state_(state), kept_(state) { canvas_.save(); }
  ~Saved() {
    canvas_.restore();
    state_ = std::move(kept_);
  }
  Saved(const Saved&) = delete;
  Saved& operator=(const Saved&) = delete;

 private:
  Canvas& canvas_;
  State& state_;
  State kept_;
};

void draw_whole(Canvas& canvas, const State& state, const Picture& picture, double x, double y, double w, double h) {
  Context::draw_image(canvas, state, *picture, 0, 0, picture->width(), picture->height(), x, y, w, h);
}

void fill_path(Canvas& canvas, const State& state, const dori_canvas::gfx::Path& path) {
  canvas.draw_path(path, Context::make_paint(state, state.fill, path.bounds()));
}

void paint_heart(Canvas& canvas, State& state, const DrawCmd& c, const Color& paint) {
  const double l = std::max(c.size, 1.5);
  const double x = c.x;
  const double y = c.y;
  dori_canvas::gfx::Path path;
  // From the bottom tip up the left lobe to the notch, then down the right one. With l = 10 the
  // tip is 9 below the centre and the notch 3.5 above it.
  path.move_to(x, y + 0.9 * l);
  path.cubic_to(x - 1.4 * l, y - 0.1 * l, x - 0.6 * l, y - 1.1 * l, x, y - 0.35 * l);
  path.cubic_to(x + 0.6 * l, y - 1.1 * l, x + 1.4 * l, y - 0.1 * l, x, y + 0.9 * l);
  path.close();
  state.fill = paint;
  fill_path(canvas, state, path);
}

void paint_ellipse(Canvas& canvas, State& state, const DrawCmd& c, const Color& paint) {
  const double l = std::max(c.size, 1.5);
  const Saved saved(canvas, state);
  canvas.translate(c.x, c.y);
  // The colour turns the ellipse as a 32-bit product.
  const auto turn = static_cast<std::int32_t>(37u * c.color);
  // Colour 10 at depth 2 gives 370 + 80 = 450, so a turn of 90 degrees.
  canvas.rotate(std::fmod(static_cast<double>(turn) + 40 * c.depth, 360.0));
  state.fill = paint;
  Context::fill_oval(canvas, state, -0.4 * l, -l, 0.8 * l, 2 * l);
}

void paint_glow(Canvas& canvas, State& state, const DrawCmd& c, const Color& paint, double a) {
  const Picture texture = glow_texture(c.color);
  const double s = std::max(c.size, 1.0);
  // The texture holds the colour but not the command's opacity, which has to come through the
  // global alpha. The sparkle's paint carries that opacity itself, so the global alpha is back at
  // 1 before the cross is stroked.
  state.global_alpha = a;
  if (c.style == effects::kGlowFlat)
    draw_whole(canvas, state, texture, c.x - s, c.y - 0.22 * s, 2 * s, 0.44 * s);
  else
    draw_whole(canvas, state, texture, c.x - s, c.y - s, 2 * s, 2 * s);
  state.global_alpha = 1.0;
  if (c.style != effects::kGlowSparkle) return;
  const Saved saved(canvas, state);
  state.stroke = paint;
  state.line_cap = dori_canvas::context::LineCap::Round;
  state.line_join = dori_canvas::context::LineJoin::Round;
  state.line_width = std::max(0.12 * s, 0.6);
  const double k = 1.1 * s;
  Context::stroke_line(canvas, state, c.x - k, c.y, c.x + k, c.y);
  Context::stroke_line(canvas, state, c.x, c.y - k, c.x, c.y + k);
}

void set_width(State& state, double width) {
  // std::max returns its first argument when that is NaN, so a NaN size gets past the callers'
  // minimum and is caught here; the earlier width then stays.
  if (std::isfinite(width)) state.line_width = width;
}

void paint_line(Canvas& canvas, State& state, const DrawCmd& c, const Color& paint) {
  const Saved saved(canvas, state);
  state.line_cap = dori_canvas::context::LineCap::Round;
  state.line_join = dori_canvas::context::LineJoin::Round;
  // The wide, fainter pass goes first so that the narrow core in full paint lies on top. Size 4
  // gives widths of 4.4 and 1.6.
  state.stroke = paint.derive_color(1, 1, 0.35);
  set_width(state, std::max(1.1 * c.size, 1.2));
  Context::stroke_line(canvas, state, c.x, c.y, c.param1, c.param2);
  state.stroke = paint;
  set_width(state, std::max(0.4 * c.size, 0.6));
  Context::stroke_line(canvas, state, c.x, c.y, c.param1, c.param2);
}

void paint_glyph(Canvas& canvas, State& state, const DrawCmd& c, double a) {
  const double w = std::max(c.size, 1.0);
  const double h = std::max(c.param1, 1.0);
  const std::int32_t n = effects::java::to_int(c.param2);
  state.global_alpha = a;
  // Numbers up to 7, negative ones included, draw the streak. Glyphs begin at 8, which
  // glyph_picture subtracts to get its index.
  if (n <= 7) {
    draw_whole(canvas, state, streak_strip(c.color), c.x - w / 2, c.y - h / 2, w, h);
  } else {
    // The glyph picture is 10 x 14 pixels for a nominal box of 9 x 12, so a command of 9 x 12 is
    // drawn at 10 x 14, still centred.
    const double dw = w * 10 / 9;
    const double dh = h * 14 / 12;
    draw_whole(canvas, state, glyph_picture(n, c.color), c.x - dw / 2, c.y - dh / 2, dw, dh);
  }
  state.global_alpha = 1.0;
}

// Three corners fix the mapping, so what is painted is a parallelogram; the third corner, P2, has
// no part in it.
void paint_quad(const dori_core::Env& atlas, Canvas& canvas, State& state, const DrawCmd& c, double a) {
  const Saved saved(canvas, state);
  state.global_alpha = a;
  const auto& p = c.corners;
  // The unit square onto P0 + u (P3 - P0) + v (P1 - P0).
  canvas.concat(dori_canvas::gfx::Matrix{p[6] - p[0], p[7] - p[1], p[2] - p[0], p[3] - p[1], p[0], p[1]});
  draw_whole(canvas, state, atlas_cell(atlas, effects::java::to_int(c.param2), c.color), 0, 0, 1, 1);
}

void paint_sprite(const dori_core::Env& atlas, Canvas& canvas, State& state, const DrawCmd& c, double a) {
  const Saved saved(canvas, state);
  state.global_alpha = a;
  canvas.translate(c.x, c.y);
  // The squash comes before the turn in the code, so it acts on the sprite after it has been
  // turned: the sprite spins within a flattened plane. Size 50 then covers 100 x 28 when unturned.
  if (c.style & effects::kSpriteFlat) canvas.scale(1, 0.28);
  const double s = std::max(c.size, 1.0);
  // The command's angle is in radians and the canvas takes degrees; pi / 2 becomes -90.
  canvas.rotate(-c.param1 * 180 / std::numbers::pi);
  // The low byte of the style picks the cell, apart from the flat flag tested above.
  draw_whole(canvas, state, atlas_cell(atlas, sprite_cell(c.style & 0xFFu), c.color), -s, -s, 2 * s, 2 * s);
}

// Pairs of x and y become one closed outline. An odd last number is dropped, and fewer than two
// numbers give an empty path.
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

// What the command paints inside, centred boxes by their half sides.
dori_canvas::gfx::Rect reach_of(const DrawCmd& c) {
  const auto around = [](double x, double y, double half_w, double half_h) {
    return dori_canvas::gfx::Rect{x - half_w, y - half_h, x + half_w, y + half_h};
  };
  switch (c.kind) {
    case DrawKind::Glow: {
      // A round glow is its texture's square, a flat one that square
      // squashed to 0.22 of its width a side (a unit of slack round both
      // for their edge pixels); a heart reaches 1.4 of its size, an ellipse
      // its size, a sparkle's cross 1.1.
      const double s = std::max(c.size, 1.0);
      if (c.style == effects::kGlowRound) return around(c.x, c.y, s + 1, s + 1);
      if (c.style == effects::kGlowFlat) return around(c.x, c.y, s + 1, 0.22 * s + 1);
      // The minimum is applied before the factor, as in the paint routines, so a heart of size 0
      // still reaches 2.1.
      const double l = std::max(c.size, 1.5) * 1.4;
      return around(c.x, c.y, l, l);
    }
    case DrawKind::Line: {
      // Half the width of the wider pass, which also covers the round caps beyond both ends.
      const double half = std::max(1.1 * c.size, 1.2) / 2;
      return dori_canvas::gfx::Rect{std::min(c.x, c.param1), std::min(c.y, c.param2), std::max(c.x, c.param1),
                                    std::max(c.y, c.param2)}
          .outset(half, half);
    }
    case DrawKind::Glyph:
      // Half of paint_glyph's enlarged 10/9 and 14/12; the streak, drawn without the enlargement,
      // fits inside.
      return around(c.x, c.y, std::max(c.size, 1.0) * 10 / 18, std::max(c.param1, 1.0) * 14 / 24);
    case DrawKind::Quad: {
      const auto& p = c.corners;
      // The unit square's fourth corner: P1 + P3 - P0.
      const double xs[] = {p[0], p[2], p[4], p[6], p[2] + p[6] - p[0]};
      const double ys[] = {p[1], p[3], p[5], p[7], p[3] + p[7] - p[1]};
      return dori_canvas::gfx::Rect{*std::min_element(std::begin(xs), std::end(xs)),
                                    *std::min_element(std::begin(ys), std::end(ys)),
                                    *std::max_element(std::begin(xs), std::end(xs)),
                                    *std::max_element(std::begin(ys), std::end(ys))};
    }
    case DrawKind::Sprite: {
      // A square turned by any angle stays within its half diagonal: size 10 reaches about 14.1. A
      // flat sprite gets the same, larger box.
      const double r = std::max(c.size, 1.0) * std::numbers::sqrt2;
      return around(c.x, c.y, r, r);
    }
  }
  return {};
}

}  // namespace

// Gives nothing for an empty list or when no command has a finite box. Clips, opacity and a
// missing atlas are not looked at, so the box can be larger than what shows.
std::optional<dori_canvas::gfx::Rect> painted_box(std::span<const DrawCmd> cmds) {
  std::optional<dori_canvas::gfx::Rect> box;
  for (const DrawCmd& c : cmds) {
    const dori_canvas::gfx::Rect r = reach_of(c);
    // One NaN or infinite command would spoil the union for all the others.
    if (!r.finite()) continue;
    box = box ? dori_canvas::gfx::Rect{std::min(box->left, r.left), std::min(box->top, r.top),
                                       std::max(box->right, r.right), std::max(box->bottom, r.bottom)}
              : r;
  }
  return box;
}

void paint_cmd(const dori_core::Env* atlas, Canvas& canvas, State& state, const DrawCmd& c, double alpha_scale) {
  // The scale can lift the product past 1: 0.9 at scale 1.3 gives 1.17, held at 1.
  const double a = std::clamp(alpha_scale * c.alpha, 0.0, 1.0);
  const Color paint = colour_of(c.color, a);
  switch (c.kind) {
    case DrawKind::Glow:
      if (c.style == effects::kGlowHeart)
        paint_heart(canvas, state, c, paint);
      else if (c.style == effects::kGlowEllipse)
        paint_ellipse(canvas, state, c, paint);
      else
        paint_glow(canvas, state, c, paint, a);
      break;
    case DrawKind::Line:
      paint_line(canvas, state, c, paint);
      break;
    case DrawKind::Glyph:
      paint_glyph(canvas, state, c, a);
      break;
    case DrawKind::Quad:
      // Without an atlas, quads and sprites are left out while the other kinds are still drawn.
      if (atlas) paint_quad(*atlas, canvas, state, c, a);
      break;
    case DrawKind::Sprite:
      if (atlas) paint_sprite(*atlas, canvas, state, c, a);
      break;
  }
}

// Meant to be called once for each side. An unclipped command belongs to exactly one pass, the
// front one if its depth is negative, so depth 0 is behind. A clipped command ignores its depth
// and is drawn in both passes, each time within that side's outline.
void render_draw_list(const dori_core::Env* atlas, Canvas& canvas, State& state, std::span<const DrawCmd> cmds,
                      bool front, bool additive) {
  state.blend_mode = additive ? BlendMode::Add : BlendMode::SrcOver;
  const double alpha_scale = additive ? 1.0 : 1.3;
  for (const DrawCmd& c : cmds) {
    if (!c.clip) {
      // A NaN depth counts as behind.
      if (front == (c.depth < 0)) paint_cmd(atlas, canvas, state, c, alpha_scale);
      continue;
    }
    // Made anew for each command, since clips only ever narrow and would otherwise add up over the
    // list.
    const Saved saved(canvas, state);
    canvas.clip_path(outline(front ? c.clip->front_clip : c.clip->back_clip), dori_canvas::gfx::ClipOp::Intersect,
                     true);
    paint_cmd(atlas, canvas, state, c, alpha_scale);
  }
  state.blend_mode = BlendMode::SrcOver;
}

// cy is the line between body and legs. The figure reaches 20 u above it, 10 u below and 8 u to
// each side: with u = 2 it is 32 wide and 60 high.
void draw_figure(Canvas& canvas, State& state, double cx, double cy, double u) {
  state.blend_mode = BlendMode::SrcOver;
  struct Part {
    double x, y, w, h;
    std::uint32_t rgb;
  };
  const Part parts[] = {{cx - 4 * u, cy - 20 * u, 8 * u, 8 * u, 0x2A2A34},   // head
                        {cx - 4 * u, cy - 12 * u, 8 * u, 12 * u, 0x2A2A34},  // body
                        {cx - 8 * u, cy - 12 * u, 4 * u, 12 * u, 0x24242D},  // arms
                        {cx + 4 * u, cy - 12 * u, 4 * u, 12 * u, 0x24242D},
                        {cx - 4 * u, cy, 8 * u, 10 * u, 0x26262F}};  // legs
  for (const Part& p : parts) {
    state.fill = colour_of(p.rgb, 1.0);
    Context::fill_round_rect(canvas, state, p.x, p.y, p.w, p.h, u, u);
  }
}

}  // namespace dori_ui::aura_fx
