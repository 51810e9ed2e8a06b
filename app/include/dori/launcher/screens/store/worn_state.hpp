#pragma once
// What the Store's tiles and item pages show as worn: the kept read of the
// equip files (the Locker's), which each build asks to be made again off
// the UI thread; what follows it shows the new read once it lands. UI
// thread.

#include <cstdint>
#include <functional>
#include <string_view>

#include "dori/core/data/auras.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::worn_state {

// Runs `show` while the node lives, each time a read a Store page asked for
// lands and changes the kept read.
void follow(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node, std::function<void(dori_ui::ui::Ui&)> show);

// Asks for a read for the page just built. When no read was kept as it was
// built, `first` runs once it lands instead (the page shows the read by
// being built again).
void read_again(dori_ui::ui::Ui& ui, dori_ui::node::NodeId page, std::function<void(dori_ui::ui::Ui&)> first = {});

// The aura's saved look in the kept read; the default look without one.
dori_core::data::auras::AuraLook aura_look(std::string_view aura_id);
// The kill effect's saved colour there, as stored; 0 without one.
std::uint32_t kill_fx_colour(std::string_view effect_id);

}  // namespace dori_launcher::screens::store::worn_state
