#pragma once
// The small painters the panels and the world game share: a panel button,
// a row of item icons with counts, and a side-view player figure made of
// skin sprites with swinging limbs.

#include <string>

#include "dori/canvas/context.hpp"
#include "dori/canvas/image/pixels.hpp"
#include "dori/world/arcade/ui/layout.hpp"
#include "dori/world/arcade/ui/state.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::arcade::ui {

struct Button {
  Box box;
  std::string label;
  bool primary = false;
  bool hovered = false;
  bool danger = false;
  bool disabled = false;
};

void draw_button(const UiState& ui, dori_canvas::gfx::Canvas& canvas, const Button& button);

// Icons at (x, y), each with its count; returns x after the last. The
// state keeps the counts' font and the last colour.
double draw_cost_row(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                     const std::vector<CostEntry>& entries, const Colour& missing, double x, double y);

// How a figure stands and moves; angles in degrees, clockwise on screen.
struct Pose {
  std::int32_t facing = 1;  // above 0 right, else left
  double scale = 1;
  double leg_swing = 0;
  double arm_swing = 0;
  double front_arm = 0;  // 0: the front arm follows arm_swing
  double head_angle = 0;
  double width = 1;
  double held_angle = 0;
};

// The figure with its feet at (x, y), holding `held` when given.
void draw_figure(const shared::SpriteSet& skin, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                 const Pose& pose, const dori_canvas::image::Image* held, double x, double y);
// One limb turned about its joint, 2 units below its top edge.
void draw_limb(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
               const dori_canvas::image::Image& image, double y0, double d, double angle, double mirror);

}  // namespace dori_world::arcade::ui
