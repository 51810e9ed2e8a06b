// A bundle's own page: its card with the name, the description, the price
// against the sum of its items and the Buy button, then the tiles of its
// items. The purchase runs on a background task; once it lands the page
// shows the new wallet where it stands.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/item_pages/purchase_card.hpp"
#include "dori/launcher/screens/store/item_pages/sending.hpp"
#include "dori/launcher/screens/store/view/kind_lists.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/view/tiles.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_ui::ui::Ui;

constexpr const char* kBackGrey = "#C9C9D1";
constexpr const char* kGreen = "#3DDC97";
constexpr double kItemWidth = 210;

// The nodes of the build a purchase acts on (stale once the page was built
// again or left); the grid of its items is set once it is built.
struct BundleNodes {
  NodeId button;
  NodeId note;
  NodeId grid;
};

std::string button_text(const StoreBundle& bundle, std::size_t owned) {
  if (owned == bundle.items.size()) return "Owned";
  return owned > 0 ? "Buy the rest" : "Buy bundle";
}

// The note under the price row; empty unless some of the items are owned.
std::string note_text(const StoreBundle& bundle, std::size_t owned) {
  if (owned == 0 || owned == bundle.items.size()) return {};
  return "You own " + std::to_string(owned) + " of these already - you only pay for the rest.";
}

// The bundle's page, still the one shown and still of the same bundle, as a
// build from the new wallet would show it, where it stands: the button, the
// note, the pills of its items and the heart's count. The pictures and
// every box around them stay, so the frame repaints only what changed.
// False, with nothing changed, when the page must be built again.
bool show_bought(Ui& ui, const StoreBundle& bundle, const BundleNodes& nodes) {
  for (const NodeId node : {nodes.button, nodes.note, nodes.grid}) {
    if (!on_shown_page(ui, node)) return false;
  }
  const std::vector<StoreBundle> now = store_bundles();
  if (std::find(now.begin(), now.end(), bundle) == now.end()) return false;
  KindLists lists;
  if (!show_tile_states(ui, nodes.grid, bundle.items, lists)) return false;
  const std::size_t owned = owned_items(bundle);
  ui.set_text(nodes.button, button_text(bundle, owned));
  ui.set_disable(nodes.button, owned == bundle.items.size());
  ui.set_text(nodes.note, note_text(bundle, owned));
  if (const std::optional<NodeId> page = app::app()->state().borrow()->last_page) show_wished_count(ui, *page);
  return true;
}

// The Store's page while it is the one the App shows.
bool store_shown(Ui& ui) {
  const std::optional<NodeId> page = app::app()->state().borrow()->last_page;
  return page && ui.live(*page) && ui.has_class(*page, "store-page");
}

// The store id the bundle is bought as.
std::string store_id(const StoreBundle& bundle) { return "bundle:" + bundle.id; }

// A refused purchase: Buy again, and why under it.
void refused(Ui& ui, const BundleNodes& nodes, const std::string& failure) {
  ui.set_disable(nodes.button, false);
  ui.set_text(nodes.note, failure);
}

void bought(Ui& ui, const StoreBundle& bundle, const BundleNodes& nodes, const std::optional<std::string>& failure) {
  if (failure) {
    refused(ui, nodes, *failure);
    return;
  }
  const std::optional<NodeId> page = app::app()->state().borrow()->last_page;
  const NodeId anchor = ui.live(nodes.button) && ui.window_of(nodes.button) ? nodes.button : page.value_or(NodeId{});
  widgets::toast(ui, anchor, "check", kGreen, bundle.name + " added to your Locker");
  if (show_bought(ui, bundle, nodes)) return;
  // A player who went elsewhere meanwhile stays there.
  if (store_shown(ui)) show(app::app(), ui);
}

void buy(Ui& ui, const StoreBundle& bundle, const std::shared_ptr<const BundleNodes>& nodes) {
  const std::string id = store_id(bundle);
  const bool started =
      item_pages::sending::start(ui, item_pages::sending::Request::Purchase, id, item_pages::buy_item(id)(),
                                 [bundle, nodes](Ui& u, const std::optional<std::string>& failure) {
                                   bought(u, bundle, *nodes, failure);
                                 });
  if (!started) return;
  ui.set_disable(nodes->button, true);
  ui.set_text(nodes->note, "Buying...");
}

// A page built while the bundle's purchase is on its way: Buy held and
// "Buying..." until the answer; a sale builds the page again as it lands,
// a refusal gives Buy back here.
void hold_while_buying(Ui& ui, const StoreBundle& bundle, const std::shared_ptr<const BundleNodes>& nodes) {
  const bool held = item_pages::sending::hold(ui, item_pages::sending::Request::Purchase, store_id(bundle),
                                              nodes->button,
                                              [nodes](Ui& u, const std::optional<std::string>& failure) {
                                                if (failure) refused(u, *nodes, *failure);
                                              });
  if (held) ui.set_text(nodes->note, "Buying...");
}

NodeId back_button(Ui& ui) {
  const NodeId back = button_label(ui, {"button", "ghost-button", "button-sm"}, "Bundles");
  ui.set_graphic(back, ui.icon("chevron-left", dori_ui::color::Color::parse(kBackGrey), 14, 1.9));
  widgets::on_action(ui, back, [](Ui& u) {
    page_state().open_bundle.reset();
    show(app::app(), u);
  });
  return back;
}

NodeId price_row(Ui& ui, const StoreBundle& bundle, std::size_t owned, const std::shared_ptr<BundleNodes>& nodes,
                 KindLists& lists) {
  const NodeId row = ui.hbox({}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  widgets::set_margin(ui, row, 8, 0, 0, 0);
  bundle_price(ui, row, bundle, 20, 22, lists);
  if (bundle.price < 0) return row;
  const NodeId push = ui.region();
  ui.set_hgrow(push, dori_ui::layout::kGrowAlways);
  const NodeId button = button_label(ui, {"button", "buy-button", "button-lg"}, button_text(bundle, owned));
  ui.set_disable(button, owned == bundle.items.size());
  nodes->button = button;
  widgets::on_action(ui, button, [bundle, nodes](Ui& u) { buy(u, bundle, nodes); });
  if (owned < bundle.items.size()) hold_while_buying(ui, bundle, nodes);
  ui.insert_child(row, Ui::kEnd, push);
  ui.insert_child(row, Ui::kEnd, button);
  return row;
}

}  // namespace

void bundle_page(Ui& ui, NodeId box, const StoreBundle& bundle) {
  KindLists lists;
  const std::size_t owned = owned_items(bundle);
  const NodeId overline = widgets::text_label(
      ui, "t-overline", "BUNDLE  \u00b7  " + std::to_string(bundle.items.size()) + " ITEMS");
  const NodeId title = widgets::text_label(ui, "t-title", bundle.name, true);
  const NodeId description = widgets::text_label(ui, "t-body", bundle.description, true);
  const bool described = !dori::unicode_space::trim(bundle.description).empty();
  ui.set_visible(description, described);
  ui.set_managed(description, described);
  const NodeId note = widgets::text_label(ui, "t-muted", "", true);
  ui.add_class(note, "bundle-note");
  if (const std::string text = note_text(bundle, owned); !text.empty()) ui.set_text(note, text);
  const auto nodes = std::make_shared<BundleNodes>();
  nodes->note = note;
  const NodeId card =
      ui.vbox({back_button(ui), overline, title, description, price_row(ui, bundle, owned, nodes, lists), note}, 8);
  ui.add_class(card, "card");
  ui.add_class(card, "store-bundle");
  ui.set_padding(card, {22, 26, 22, 26});

  nodes->grid = id_grid(ui, bundle.items, kItemWidth, lists);
  const NodeId items =
      section(ui, "In this bundle", std::string("Click one to see it up close"), std::nullopt, nodes->grid);
  ui.insert_child(box, Ui::kEnd, ui.vbox({card, items}, 24));
}

}  // namespace dori_launcher::screens::store::view
