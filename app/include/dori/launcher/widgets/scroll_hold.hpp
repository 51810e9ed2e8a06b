#pragma once
// A scroll position that survives content built again: a scroll pane held
// at a distance in pixels while its content grows over the next frames
// (rows filled in batches, pictures arriving), until the content has stood
// still for a while or something else, the player first of all, moves the
// pane. UI thread.

#include <functional>
#include <utility>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

using dori_ui::node::NodeId;

// A pane's scrolled distance in pixels: (vertical, horizontal).
using ScrollOffset = std::pair<double, double>;

// How long a hold lasts once the content stops changing size.
inline constexpr double kScrollHoldMs = 2500;

// Where the pane stands now, in pixels; (0, 0) for a pane not laid out.
ScrollOffset scroll_offset(const dori_ui::ui::Ui& ui, NodeId pane);
// Where the pane is meant to stand: the offset of its hold while the hold
// still has the pane where it put it, else `scroll_offset`.
ScrollOffset scroll_target(const dori_ui::ui::Ui& ui, NodeId pane);
// Moves the pane to the offset, each axis clamped to its end; an axis whose
// content fits the viewport stays.
void apply_scroll_offset(dori_ui::ui::Ui& ui, NodeId pane, ScrollOffset offset);

// Ends the pane's earlier hold and, for an offset of a pixel or more, holds
// the pane there: now, on the next turn, and whenever the content or the
// pane changes size, until `quiet_ms` pass without such a change or a scroll
// value of the pane changes by anything but the hold (a wheel turn, a key,
// the scroll bar, code). `on_end` runs once when that hold ends, at once
// when there is none.
void hold_scroll(dori_ui::ui::Ui& ui, NodeId pane, ScrollOffset offset, double quiet_ms = kScrollHoldMs,
                 std::function<void(dori_ui::ui::Ui&)> on_end = {});
// Whether a hold has the pane.
bool scroll_held(NodeId pane);

}  // namespace dori_launcher::widgets
