#pragma once
// What the wings and cloak pages share of their stage: the player's figure
// built on a worker (the UI thread builds no model) and shown in a viewer
// that turns by itself, drags round and zooms with the wheel.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dori/launcher/screens/figure_maker.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/skin3d/viewer.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages {

using dori_ui::node::NodeId;

// Builds the skin's figure, wearing the cloak of `frames` when there are
// any (the list is copied on the worker, not here), on a worker; `place` then runs on the UI thread, while the stage lives, with
// the viewer's node (the figure turned `yaw` degrees, `on_built` run once
// it stands), or with none for a skin that does not read.
void figure_on_worker(dori_ui::ui::Ui& ui, NodeId stage, const figure::Skin& skin,
                      std::shared_ptr<const std::vector<dori_ui::skin3d::CapeFrame>> frames, double yaw,
                      decltype(dori_ui::skin3d::ViewerOptions::on_built) on_built,
                      std::function<void(dori_ui::ui::Ui&, std::optional<NodeId> viewer)> place);

}  // namespace dori_launcher::screens::store::item_pages
