#pragma once
// Work of many small steps on the UI thread, split over frames by time: each
// frame runs steps until one ends a slice of time after the first began,
// then lays out and paints what they built. A slice may hold that layout
// too, as measured in the frame after the slice before.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "dori/clock.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

using SliceStep = std::function<void(dori_ui::ui::Ui&)>;

struct Slices {
  std::deque<SliceStep> steps;
  std::chrono::milliseconds slice{8};
  // Whether the slice holds the restyle and layout of what its steps built
  // as well as the steps: each step is reckoned at its own time and its
  // share of the restyle and layout the frame after the slice before took
  // (until one was measured, the steps take a third of the slice). For
  // steps whose nodes cost more to lay out than to build.
  bool with_layout = false;
  // When the first slice's time began, when the caller spent some of it
  // before the call (taking away what the steps replace, say); none: at
  // the call.
  std::optional<dori::clock::SteadyTime> begun;
  std::size_t most = 0;  // steps in one slice at the most; 0 for no limit
  // Whether the rest still matters (the page is still shown); once false
  // the rest is dropped. None: always.
  std::function<bool(dori_ui::ui::Ui&)> current;
  // After each slice (the steps' nodes placed together, say).
  std::function<void(dori_ui::ui::Ui&)> after;
  const char* name = "dori_launcher::widgets::slices";
  // Whether the slices after the first wait a frame more (rows out of
  // sight while the page above them still enters). None: they never wait.
  std::function<bool(dori_ui::ui::Ui&)> hold;

  // Kept from one slice to the next for `with_layout`: the toolkit's
  // restyle and layout time at the slice's end, and its steps.
  std::chrono::nanoseconds layout_mark{0};
  std::size_t last_done = 0;
};

// Runs the first slice now (at least one step) and posts the others, one
// per frame (none in a frame `hold` holds in), until no step is left.
void run_in_slices(dori_ui::ui::Ui& ui, std::shared_ptr<Slices> slices);

// A hold for slices that add rows at the end of `list`: true while its last
// row is out of sight and a motion with an end (the page's entrance) moves
// or fades the list or a node above it. Building and laying out rows no one
// sees would take from each frame of that motion, whose fading parts are
// painted live while what lies below them changes.
bool rows_out_of_sight_while_entering(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId list);

}  // namespace dori_launcher::widgets
