#pragma once
// A subtree that left the window freed over the next frames, a little each
// frame, rather than all in the frame that replaced it: a page of 200 tiles
// costs a few milliseconds to free, which the frame showing its successor
// cannot spare. UI thread.

#include <cstddef>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::app {

// Detaches `node` (if attached), lets go of the focus and the pointer's
// hold on its nodes at once, and frees it and everything below it over the
// next pulses, at most about 2 ms of freeing a pulse, children before their
// parents. A node that is no longer live by then is passed over.
void free_in_steps(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node);

// The subtrees of the Ui still waiting to be freed, whole or in part.
std::size_t subtrees_to_free(const dori_ui::ui::Ui& ui);

// Asks that the next content swap of the App free the page it replaces by a
// rebuild with `free_in_steps`, and the page it shows too once that leaves
// (after its fade, when another page replaces it). A page asks for it when
// none of its code takes a node of a page out of the window for one still
// shown while it is alive (the Store's parts ask `on_shown_page`; the
// answers the Servers and Account pages fill in only change nodes of their
// own page); other pages go at once.
void free_replaced_page_in_steps();
// Whether that was asked since the last call; the ask is used up.
bool take_free_in_steps();

}  // namespace dori_launcher::app
