#pragma once
// The frame every store item page shares: the tinted stage with the "Store"
// button on the left, the item's texts, feature lines, an optional editor and
// the purchase card in a scrolling column on the right.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/item_pages/purchase_card.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages {

using dori_ui::node::NodeId;

// The stage a picture-led item page (an aura, a shield) puts in the frame.
inline constexpr double kStageWidth = 420;
inline constexpr double kStageHeight = 480;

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

// A kind's stage: a StackPane of exactly W x H with the stage classes
// "cape-stage" and "showcase-stage".
NodeId framed_stage(dori_ui::ui::Ui& ui, double width, double height);

// The hint under a stage with the player's figure: how to turn it when
// someone is signed in, else what signing in would show.
std::string player_figure_hint(bool signed_in);

// A kind's stage as its page shows it: without the stage's own frame
// ("cape-stage", "showcase-stage"), the frame's stage background showing
// through.
void unframed_stage(dori_ui::ui::Ui& ui, NodeId stage);

// Puts the page's frame into the shell's content area with `reopen` as the
// App's page action and marks the navigation item "store" active.
void show_page(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId frame, std::function<void(dori_ui::ui::Ui&)> reopen);

}  // namespace dori_launcher::screens::store::item_pages
