#pragma once
// The smooth glide of scroll panes and list views: a per-frame step in one
// animation slot per node, moving the scroll values towards their targets
// (Ui::glide_to, Ui::stop_glide).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "dori/clock.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::scroll {

// Kept in the node's typed data and shared with the frame step; it stays
// after a glide ends and the next glide reuses it.
struct Glide {
  bool registered = false;
  std::size_t slot = 0;                   // the animation slot while registered
  std::weak_ptr<std::uint32_t> record;    // tells the slot's record apart from a later one
  std::optional<dori::clock::SteadyTime> previous_frame;
  double target_h = 0;
  double target_v = 0;  // a list view's target scroll offset
  bool active = false;
};

// The node's glide state, when it has one.
std::shared_ptr<Glide> glide_state(const ui::Ui& ui, node::NodeId node);

}  // namespace dori_ui::scroll
