#pragma once
// Slow endless animations that step at their own pace rather than at every
// pulse: an idle decoration beside a paced picture (the breathing of a
// figure's shadow) changes, and so repaints, together with the picture
// next to it, not in the pulses between its pictures.

#include <cstddef>

#include "dori/ui/anim/animation.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::anim {

// Paces the record: its time runs on between its steps, and a fixed clock
// steps it at every pulse. A record that takes the slot later is not paced.
void set_pace(ui::Ui& ui, std::size_t animation, Pace pace);

}  // namespace dori_ui::anim
