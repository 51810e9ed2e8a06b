/*
 * Draws the pieces that several screens share: blocks, shadowed text and the game over card, and
 * decides when a kept picture may stand in for fresh drawing. draw_block sends kinds up to 6 to an
 * item icon and 7 to 10 to the quarters of a pulsing face. The functions work on the caller's
 * state and mostly leave their fill, stroke, font and line width in it, so callers should set what
 * they need before drawing on.
 */
#include "dori/world/shared/draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/world/gson.hpp"
#include "dori/world/items/icons.hpp"

namespace dori_world::shared {
namespace {

namespace ctx = dori_canvas::context;

// Kinds 7, 8, 9 and 10 are the top left, top right, bottom left and bottom right cells of one 2 x
// 2 face.
void face_quarter(const SpriteSet& skin, dori_canvas::gfx::Canvas& canvas, ctx::State& state, std::int32_t kind,
                  double t, double x, double y, double size) {
  const double pulse = 0.5 + 0.5 * std::sin(5 * t);
  state.blend_mode = ctx::BlendMode::SrcOver;
  const bool right = kind == 8 || kind == 10;
  const bool bottom = kind == 9 || kind == 10;
  const Colour glow{1.0F, 0.2745F, 0.3137F, clamp01(0.1 + 0.12 * pulse)};
  // Centred on the corner where the four cells meet, so their glows line up as one. For kind 7
  // that is (x + size, y + size).
  state.fill = ctx::RadialGradient{right ? x : x + size,
                                   bottom ? y : y + size,
                                   2.2 * size,
                                   false,
                                   ctx::CycleMethod::NoCycle,
                                   {{0.0, glow}, {1.0, Colour{glow.red, glow.green, glow.blue, 0.0F}}}};
  ctx::Context::fill_rect(canvas, state, x - size, y - size, 3 * size, 3 * size);
  if (skin && skin->face_square) {
    // Each cell takes its own 4 x 4 quarter of the face texture.
    ctx::Context::draw_image(canvas, state, *skin->face_square, right ? 4 : 0, bottom ? 4 : 0, 4, 4, x, y, size,
                             size);
  } else {
    state.fill = Colour::web("#D7262D", 1);
    ctx::Context::fill_rect(canvas, state, x, y, size, size);
  }
  const double width = std::max(1.5, size / 10);
  // An infinite size leaves the old line width in place, which is why w is read back from the
  // state.
  if (std::isfinite(width)) state.line_width = width;
  const double w = state.line_width;
  state.stroke = Colour{1.0F, 0.4706F, 0.4902F, clamp01(0.55 + 0.45 * pulse)};
  // Only the outer row and column are stroked, so four cells form one frame. Half a line width
  // inwards keeps the stroke inside the cell.
  const double row = bottom ? y + size - w / 2 : y + w / 2;
  ctx::Context::stroke_line(canvas, state, x, row, x + size, row);
  const double column = right ? x + size - w / 2 : x + w / 2;
  ctx::Context::stroke_line(canvas, state, column, y, column, y + size);
}

}  // namespace

namespace {
// Held separately for each thread: keep_pictures affects only the thread that calls it.
thread_local bool t_keep_pictures = true;
}  // namespace

void keep_pictures(bool on) { t_keep_pictures = on; }

// True only when copying a picture gives the same pixels as drawing anew: no scaling or turning, a
// shift by whole pixels, full opacity and plain source-over blending.
bool reuse_pictures(const dori_canvas::gfx::Canvas& canvas, const ctx::State& state) {
  if (!t_keep_pictures) return false;
  const dori_canvas::gfx::Matrix& m = canvas.total_matrix();
  return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) && m.y0 == std::floor(m.y0) &&
         state.global_alpha == 1 && state.blend_mode == ctx::BlendMode::SrcOver;
}

void pixel_text(dori_canvas::gfx::Canvas& canvas, ctx::State& state, std::string_view text, Colour colour,
                ctx::TextAlign align, double x, double y, double size, bool bold) {
  state.font = {"Monocraft", size, bold};
  state.text_align = align;
  // The shadow goes first, one pixel down and right, so the text covers it. It fades with the text
  // at 0.55 of its opacity.
  state.fill = Colour{0, 0, 0, clamp01(colour.opacity * 0.55)};
  ctx::Context::fill_text(canvas, state, text, x + 1, y + 1);
  state.fill = colour;
  ctx::Context::fill_text(canvas, state, text, x, y);
  // Alignment alone is put back; font and fill stay as set.
  state.text_align = ctx::TextAlign::Left;
}

// Leaves 20 pixels on each side until the width reaches 420: w = 400 gives 360 wide at x = 20, w =
// 800 gives 420 at x = 190.
dori_canvas::gfx::Rect game_over_box(double w, double h) {
  const double width = std::min(w - 40, 420.0);
  return dori_canvas::gfx::Rect::xywh((w - width) / 2, (h - 128) / 2, width, 128);
}

void game_over_card(dori_canvas::gfx::Canvas& canvas, ctx::State& state, const Shared& shared, std::string_view title,
                    std::string_view subtitle, std::string_view hint, double t, double w, double h) {
  const dori_canvas::gfx::Rect box = game_over_box(w, h);
  const double x = box.left;
  const double y = box.top;
  state.fill = Colour{0.0392F, 0.0275F, 0.0314F, 0.86F};
  ctx::Context::fill_round_rect(canvas, state, x, y, box.width(), 128, 16, 16);
  state.line_width = 2;
  const Colour& a = shared.palette.tone2;
  const Colour& b = shared.palette.tone3;
  state.stroke = Colour{clamp01((a.red + b.red) / 2.0), clamp01((a.green + b.green) / 2.0),
                        clamp01((a.blue + b.blue) / 2.0), 1.0F};
  ctx::Context::stroke_round_rect(canvas, state, x, y, box.width(), 128, 16, 16);
  const auto centre = ctx::TextAlign::Center;
  pixel_text(canvas, state, title, Colour::web("#F4EFEE", 1), centre, w / 2, y + 44, 28, false);
  pixel_text(canvas, state, subtitle, Colour::web("#C9B9B6", 1), centre, w / 2, y + 74, 13, false);
  // The hint blinks between 0.1 and 1, so it never vanishes entirely.
  pixel_text(canvas, state, hint, Colour::web("#FF6B6F", 0.55 + 0.45 * std::sin(4 * t)), centre, w / 2, y + 102, 12,
             false);
}

std::string score_line(std::int32_t score, std::int32_t best) {
  return "Score " + gson::int_to_string(score) + "  \u00B7  Best " + gson::int_to_string(best);
}

// Clamped because draw_block also passes negative kinds, which get the first item.
std::int32_t block_item(std::int32_t kind) {
  static constexpr std::array<std::int32_t, 7> kItems = {9, 3, 6, 1, 13, 8, 7};
  return kItems[static_cast<std::size_t>(std::clamp(kind, 0, 6))];
}

// For size 16 the highlight is 1.5 and the shade 2; neither goes below one pixel on small blocks.
Bands block_bands(double size) { return {std::max(1.0, 1.5 * size / 16), std::max(1.0, size / 8)}; }

void draw_block(const SpriteSet& skin, dori_canvas::gfx::Canvas& canvas, ctx::State& state, std::int32_t kind, double t,
                double x, double y, double size, double alpha) {
  if (kind <= 6) {
    const items::Icon icon = items::icon(block_item(kind));
    ctx::Context::draw_image(canvas, state, *icon, 0, 0, icon->width(), icon->height(), x, y, size, size);
    const Bands bands = block_bands(size);
    state.fill = Colour{1, 1, 1, 0.16F};
    ctx::Context::fill_rect(canvas, state, x, y, size, bands.highlight);
    state.fill = Colour{0, 0, 0, 0.28F};
    ctx::Context::fill_rect(canvas, state, x, y + size - bands.shade, size, bands.shade);
  } else if (kind <= 10) {
    face_quarter(skin, canvas, state, kind, t, x, y, size);
  }
  // Fading lays near-black over the finished cell instead of making it transparent: alpha 0.7
  // gives a cover of 0.3. A face's glow outside the cell is not dimmed. Kinds above 10 get this
  // cover alone.
  if (alpha < 1) {
    state.fill = Colour{10 / 255.0F, 8 / 255.0F, 8 / 255.0F, clamp01(1 - alpha)};
    ctx::Context::fill_rect(canvas, state, x, y, size, size);
  }
}

}  // namespace dori_world::shared
