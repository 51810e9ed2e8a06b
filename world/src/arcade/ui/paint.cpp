/*
 * Paints buttons, rows of item costs and a jointed figure onto a canvas, drawing at once from the
 * values passed in and keeping nothing between calls. The figure is built from flat images laid
 * back to front. Its limbs and head move the origin to their joint, rotate there and draw around
 * it, each inside a Saved scope so that the transform does not reach the next part.
 */
#include "dori/world/arcade/ui/paint.hpp"

#include <algorithm>
#include <cmath>

#include "dori/canvas/gfx/path.hpp"
#include "dori/world/arcade/ui/draw_helpers.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/shared/draw.hpp"

namespace dori_world::arcade::ui {
namespace {

namespace ctx = dori_canvas::context;
namespace gfx = dori_canvas::gfx;

// The image whole into (dx, dy, dw, dh), flipped left to right when
// `mirror` is negative.
void whole(gfx::Canvas& canvas, const ctx::State& state, const dori_canvas::image::Image& image, double dx, double dy,
           double dw, double dh, double mirror) {
  // The right edge becomes the start and the width turns negative, so the same rectangle is
  // covered: dx -4 and dw 8 become 4 and -8.
  if (mirror < 0) {
    dx += dw;
    dw = -dw;
  }
  ctx::Context::draw_image(canvas, state, image, 0, 0, image.width(), image.height(), dx, dy, dw, dh);
}

}  // namespace

void draw_button(const UiState& ui, gfx::Canvas& canvas, const Button& button) {
  const Box& b = button.box;
  // The layer at 0.4 fades fill, outline and label as one picture. -1 means no layer was opened,
  // which the end of the function checks before restoring.
  const int layer = button.disabled ? canvas.save_layer({0.4, nullptr, dori_canvas::gfx::BlendMode::SrcOver}) : -1;
  const bool hovered = button.hovered && !button.disabled;
  // Half the shorter side limits the corner, so a box 100 by 16 gets 8; the outer max keeps a
  // negative size from giving a negative radius.
  const double radius = std::max(0.0, std::min({12.0, b.w / 2, b.h / 2}));
  Colour label;
  if (button.primary) {
    if (hovered) drop_shadow(canvas, b, ui.accent.derive_color(1, 1, 0.35), 12, 18, 0.1, 4);
    fill_round_rect(canvas, b, hovered ? whiter(ui.accent, 0.12).derive_color(1, 1, 1) : ui.accent, radius);
    label = ui.accent_text;
  } else {
    fill_round_rect(canvas, b, Colour::web(hovered ? "#2a2122" : "#1d1718", 1), radius);
    if (button.danger) {
      stroke_round_rect_inside(canvas, b, ui.accent.derive_color(1, 1, 0.35), 12, 1);
      label = whiter(ui.accent, 0.25);
    } else {
      stroke_round_rect_inside(canvas, b, Colour{1.0F, 0.9254902F, 0.9254902F, hovered ? 0.16F : 0.08F}, 12, 1);
      label = Colour::web("#E9E1DF", 1);
    }
  }
  ctx::State text;
  text.font = button_font(button.primary);
  text.fill = label;
  ctx::Context::fill_text(canvas, text, button.label, std::round(b.x + (b.w - text_width(text.font, button.label)) / 2),
                          b.y + 23);
  if (layer >= 0) canvas.restore_to_count(layer);
}

// Returns the x where a further entry would start, or x unchanged for an empty list. The font,
// fill and smoothing set on `state` stay set for the caller.
double draw_cost_row(gfx::Canvas& canvas, ctx::State& state, const std::vector<CostEntry>& entries,
                     const Colour& missing, double x, double y) {
  for (const CostEntry& entry : entries) {
    state.image_smoothing = true;
    const items::Icon icon = items::icon(static_cast<std::int32_t>(entry.item));
    ctx::Context::draw_image(canvas, state, *icon, 0, 0, icon->width(), icon->height(), x, y, 16, 16);
    const std::string count = std::to_string(entry.count);
    state.font = {"Monocraft", 11, false};
    state.fill = entry.available ? Colour::web("#C9B9B6", 1) : missing;
    ctx::Context::fill_text(canvas, state, count, x + 22, y + 13);
    x += state.font.runs(count).empty() ? 28 : std::ceil(text_width(state.font, count)) + 22 + 6;
  }
  return x;
}

void draw_limb(gfx::Canvas& canvas, ctx::State& state, const dori_canvas::image::Image& image, double y0, double d,
               double angle, double mirror) {
  const shared::Saved saved(canvas, state);
  canvas.translate(0, y0);
  canvas.rotate(angle);
  // The joint lies 2 * d below the image's top edge, midway across, so the limb swings about its
  // upper end.
  whole(canvas, state, image, -2 * d, -2 * d, 4 * d, 12 * d, mirror);
}

void draw_figure(const shared::SpriteSet& skin, gfx::Canvas& canvas, ctx::State& state, const Pose& pose,
                 const dori_canvas::image::Image* held, double x, double y) {
  if (!skin) return;
  const bool right = pose.facing > 0;
  const double o = right ? 1 : -1;
  const double d = pose.scale;
  const auto& s = *skin;
  const auto pick = [right](const auto& facing_right, const auto& facing_left) -> const dori_canvas::image::Image& {
    return right ? *facing_right : *facing_left;
  };
  const shared::Saved figure(canvas, state);
  canvas.translate(x, y);
  // A negative facing mirrors the whole figure, and the negative `o` mirrors each image back, so
  // left-facing art appears as it was drawn. The 0.05 floor keeps a narrow figure from collapsing
  // to no width.
  canvas.scale(static_cast<double>(pose.facing) * std::max(pose.width, 0.05), 1);
  // The far arm and leg come first, to lie behind the body, and take the negated swing so they
  // move against the near ones.
  draw_limb(canvas, state, pick(s.arm_left_dark, s.arm_right_dark), -22 * d, d, -pose.arm_swing, o);
  draw_limb(canvas, state, pick(s.leg_left_dark, s.leg_right_dark), -12 * d, d, -pose.leg_swing, o);
  draw_limb(canvas, state, pick(s.leg_right, s.leg_left), -12 * d, d, pose.leg_swing, o);
  whole(canvas, state, pick(s.body_right, s.body_left), -2 * d, -24 * d, 4 * d, 12 * d, o);
  {
    const shared::Saved head(canvas, state);
    canvas.translate(0, -24 * d);
    canvas.rotate(pose.head_angle);
    whole(canvas, state, pick(s.head_right, s.head_left), -4 * d, -8 * d, 8 * d, 8 * d, o);
  }
  const shared::Saved arm(canvas, state);
  canvas.translate(0, -22 * d);
  canvas.rotate(pose.front_arm != 0 ? pose.front_arm : pose.arm_swing);
  // The item shares the arm's rotated space and so follows the hand; drawn before the arm, it lies
  // under it.
  if (held != nullptr) {
    const shared::Saved item(canvas, state);
    canvas.translate(d, 9 * d);
    canvas.rotate(pose.held_angle);
    ctx::Context::draw_image(canvas, state, *held, 0, 0, held->width(), held->height(), -2 * d, -13 * d, 14 * d,
                             14 * d);
  }
  whole(canvas, state, pick(s.arm_right, s.arm_left), -2 * d, -2 * d, 4 * d, 12 * d, o);
}

}  // namespace dori_world::arcade::ui
