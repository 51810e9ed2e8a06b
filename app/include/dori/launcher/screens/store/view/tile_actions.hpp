#pragma once
// What a catalogue tile does under the pointer: the "Try on" hint that
// fades in over the tile's stage while the pointer is on the tile. UI thread.

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

// Puts the hint's closures into the tile's entered and exited handler slots
// (a later handler set there replaces them): the first entry makes the hint
// (top right of `stage`, never taking the pointer); every entry fades it to
// 1 and every leave to 0 over 160 ms, held by the render gate.
void attach_try_on_hint(dori_ui::ui::Ui& ui, dori_ui::node::NodeId tile, dori_ui::node::NodeId stage);

}  // namespace dori_launcher::screens::store::view
