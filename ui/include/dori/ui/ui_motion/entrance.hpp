#pragma once
// Entrances: a new page or panel fades in while sliding up, and the cards
// and panels inside a page follow one after another. Every animation made
// here is removed when it finishes.

#include <cstdint>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::ui_motion {

// Fast start, soft landing: every slide and scale of the motions.
anim::Interpolator entrance_spline();

// Hidden and 10 lower at once; after the first frame, a 200 ms fade and a
// 260 ms slide up.
void enter(ui::Ui& ui, node::NodeId node);
// As enter from 8 lower, 180 ms fade and 240 ms slide after the delay,
// started at once.
void enter_after(ui::Ui& ui, node::NodeId node, double delay_ms);
// As enter from step x 22 lower (a negative step comes from above) and a
// scale of 0.992, sliding and growing over 300 ms; a step of 0 is enter.
void enter_from(ui::Ui& ui, node::NodeId node, std::int32_t step);
// After the first frame, the marked units inside the page enter by their
// place (top to bottom, then left to right), 22 ms apart.
void stagger(ui::Ui& ui, node::NodeId root);

}  // namespace dori_ui::ui_motion
