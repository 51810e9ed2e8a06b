#pragma once
// The frame every store item page shares: the tinted stage with the "Store"
// button on the left, the item's texts, feature lines, an optional editor and
// the purchase card in a scrolling column on the right.

#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/screens/store/item_pages/purchase_card.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages {

using dori_ui::node::NodeId;

// What an item page hands to the frame; the frame takes it over.
struct PageSpec {
  std::vector<std::string> features;  // shown with a check mark each
  std::string accent;                 // "#RRGGBB"
  std::string category;
  std::string name;
  std::string description;
  NodeId stage;                      // the page's own preview
  std::optional<std::string> hint;   // a line at the bottom of the stage
  std::optional<NodeId> extras;      // above the hint
  std::optional<NodeId> editor;      // after the feature lines
  widgets::Rarity rarity = widgets::Rarity::Common;
};

// The badge text and colour of a rarity ("EPIC", "#BCA6FF").
struct RarityBadge {
  const char* text;
  const char* colour;
};
RarityBadge rarity_badge(widgets::Rarity rarity);

// The whole item page: an HBox "page" of the stage and the scrolling info
// column ending in the purchase card (whose first refresh has run). UI thread.
NodeId page_frame(dori_ui::ui::Ui& ui, PageSpec spec, const PurchaseSpec& purchase);

// The "Store" button's action: opens the Store page by name.
void back_to_store(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::store::item_pages
