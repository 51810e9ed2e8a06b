#pragma once
// Placeholders shown while a page waits for its data: soft blocks that
// breathe slowly, crossed by a moving band of light. The caller places the
// returned node and replaces it when the content is ready. UI thread.

#include <cstddef>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::skeleton {

using dori_ui::node::NodeId;

// A block of the size (width -1: the width its column gives it).
NodeId block(dori_ui::ui::Ui& ui, double width, double height, double radius);
// Row cards (1 to 6) in a column, with the pulse.
NodeId list(dori_ui::ui::Ui& ui, std::size_t count);
// Tile cards of width x height in a wrapping grid, with the pulse.
NodeId tiles(dori_ui::ui::Ui& ui, std::size_t count, double width, double height);
// A detail card, with the pulse.
NodeId card(dori_ui::ui::Ui& ui);
// A wrapper around a fresh node (no parent): the node breathes and a band of
// light sweeps over it, clipped to the wrapper.
NodeId pulse(dori_ui::ui::Ui& ui, NodeId node);
// A breathing block to lie under a picture until it arrives.
NodeId under(dori_ui::ui::Ui& ui, double width, double height, double radius);
// Fades the node out over 220 ms, then hides it (it keeps its place).
void fade_out(dori_ui::ui::Ui& ui, NodeId node);

// How many endless node animations (placeholders' and others') are held for
// nodes not yet found gone; a destroyed placeholder's are freed by the next
// one held or when it leaves its window.
std::size_t held_animations();

}  // namespace dori_launcher::skeleton
