#pragma once
// The body of the Mods, Resource packs and Shaders tabs: the installed list
// beside the catalogue search and drop zone.

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::packs {

// The tab body (an HBox carrying "dori.ownGlass").
dori_ui::node::NodeId add_panel(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                                dori_core::instance::ContentKind kind, dori_ui::node::NodeId overlay);

}  // namespace dori_launcher::screens::instance::packs
