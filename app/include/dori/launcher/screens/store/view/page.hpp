#pragma once
// The Store page: its state that lasts the whole run, the entry every visit
// and rebuild goes through, the page build with its header and tab strip,
// and the content builders of the tabs. UI thread.

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/view/records.hpp"
#include "dori/launcher/screens/store/view/tasks.hpp"

namespace dori_launcher::screens::store::view {

// The tab indices; 11 is never stored, 12 has no button (the heart opens it).
inline constexpr std::uint8_t kFeatured = 0;
inline constexpr std::uint8_t kBundlesTab = 10;
inline constexpr std::uint8_t kWishlist = 12;
// The buttons of the tab strip, for the indices 0 to 10.
inline constexpr std::string_view kTabNames[] = {"Featured", "Wings",    "Cloaks", "Auras", "Emotes", "Kill FX",
                                                 "Headwear", "Bodywear", "Pets",   "Shields", "Bundles"};

// Where the player is on the page: the tab, and the bundle whose page is
// open on it.
struct Place {
  std::uint8_t tab = kFeatured;
  std::optional<std::string> bundle;
  auto operator<=>(const Place&) const = default;
};

// The page state, kept for the whole run on the UI thread.
struct PageState {
  std::uint8_t tab = kFeatured;
  std::optional<std::string> open_bundle;
  // How far down the player scrolled each place (px), and the tab strip
  // sideways; a place missing here starts at the top.
  std::map<Place, double> scrolled;
  double strip_scrolled = 0;
};
PageState& page_state();

// When a build makes its tab's content: in the build, or in the pulse after
// the page's opening frame (a page entering from nothing, not drawn in it).
enum class Content : std::uint8_t { InBuild, AfterFirstFrame };
// Builds the page for the current page state and returns its root.
NodeId build(dori_ui::ui::Ui& ui, Content content = Content::InBuild);
// The header's wishlist heart on the page `build` made shows the count of
// wished items not owned now.
void show_wished_count(dori_ui::ui::Ui& ui, NodeId page);

// Shows the page (the App's Back target) scrolled where the player left
// its place, with the focus kept when the page is built again; marks the
// rail item and starts the catalogue refresh and prefetch unless one of
// them still runs.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// The tab, no open bundle, the tab at its top; then `show`.
void select_tab(dori_ui::ui::Ui& ui, std::uint8_t tab);
// The bundle's page at its top on the tab it was opened from; then `show`.
void open_bundle(dori_ui::ui::Ui& ui, const std::string& bundle_id);

// What the wallet refresh of one build compares with.
struct WalletSnapshot {
  bool staff = false;
  std::vector<std::string> owned;
  NodeId page;
  bool wishlist_read = true;  // the heart's count could be shown
};
// Whether a refresh's result means the page is built again: staff that
// appeared, another owned set (order aside), or a wishlist read meanwhile
// with items to count.
bool wallet_changed(const WalletSnapshot& before, const WalletView& after);

// The content builders: each appends to the page's content box. The kind
// tabs show what the player may see (in the store, owned, or all for staff);
// the bundle page buys "bundle:" + id and, while the Store is still shown,
// shows the new wallet: in place while the page shows that bundle, as it
// was, else by building the page again.
void build_featured(dori_ui::ui::Ui& ui, NodeId box);
void tab_content(dori_ui::ui::Ui& ui, NodeId box, std::uint8_t tab);
void bundle_page(dori_ui::ui::Ui& ui, NodeId box, const StoreBundle& bundle);
void wishlist_tab(dori_ui::ui::Ui& ui, NodeId box);

}  // namespace dori_launcher::screens::store::view

namespace dori_launcher::screens::store::rewards_strip {

// Fills the holder with the rewards strip from a background load, its "All
// free coins" opening the coins page; a player without rewards leaves the
// holder hidden and empty.
void load(dori_ui::ui::Ui& ui, dori_ui::node::NodeId holder);

}  // namespace dori_launcher::screens::store::rewards_strip
