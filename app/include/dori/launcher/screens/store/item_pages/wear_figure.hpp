#pragma once
// The wear page's player figure: the signed-in player's skin wearing what
// is saved and tried on, turned to show the item, with the item's glove or
// boot effect playing. UI thread.

#include <optional>
#include <string>
#include <string_view>

#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages {

// The glove or boot effect an item id names: "fx_" and the id without any
// of its leading "fx_"; none for ids without the prefix or an unknown name.
std::optional<std::string> limb_effect_of(std::string_view item_id);

// Builds the figure from the skin on a worker and makes it the stage's only
// child (turned 160 degrees for a back item, else 25), the effect on it
// unless the performance mode is on. Nothing without a skin or once the
// stage is gone.
void wear_figure(dori_ui::ui::Ui& ui, const std::string& item_id, dori_ui::node::NodeId stage,
                 const std::optional<std::string>& effect, bool back, const std::optional<figure::Skin>& skin);

}  // namespace dori_launcher::screens::store::item_pages
