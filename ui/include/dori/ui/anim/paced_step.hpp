#pragma once
// Slow endless animations that step at their own pace rather than at every
// pulse: an idle decoration beside a paced picture (the breathing of a
// figure's shadow) changes, and so repaints, together with the picture
// next to it, not in the pulses between its pictures.

#include <cstddef>
#include <optional>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::anim {

struct Pace {
  // The longest wait between steps in milliseconds (a pulse a quarter of it
  // early still steps); 0 steps at every pulse.
  double ms = 0;
  // Also steps in a pulse in which something below this node asked for a
  // repaint since the record's last step (a picture that came back).
  std::optional<node::NodeId> with;
};

// Paces the record: its time runs on between its steps, and a fixed clock
// steps it at every pulse. A record that takes the slot later is not paced.
void set_pace(ui::Ui& ui, std::size_t animation, Pace pace);

}  // namespace dori_ui::anim
