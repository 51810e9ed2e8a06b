// The Store page build: the header row with its tab strip and icon buttons,
// the content of the open bundle or the selected tab, the rewards holder,
// and the wallet refresh that builds the page again when what the player
// owns changed.

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/view/banner.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/worn_state.hpp"
#include "kept_scroll.hpp"
#include "parts.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUsePref;
using dori_ui::ui::Ui;
namespace social_store = dori_net::social::store;

constexpr const char* kIconGrey = "#E4E4E8";
constexpr const char* kHeartRed = "#FF6B7A";
// Overflow of the tab row up to this many px counts as fitting.
constexpr double kOverflowSlack = 2;

NodeId icon_button(Ui& ui, std::string_view icon, const char* colour, std::string_view text, std::string tooltip,
                   std::function<void(Ui&)> action) {
  const NodeId button = button_label(ui, {"button", "glass-button", "icon-only"}, text);
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse(colour), 16, 1.9));
  dori_ui::ui::Tooltip tip = dori_ui::ui::Tooltip::make(std::move(tooltip));
  tip.show_delay_ms = 1000;
  tip.hide_delay_ms = 200;
  ui.set_tooltip(button, std::move(tip));
  widgets::on_action(ui, button, std::move(action));
  return button;
}

double width_of(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n ? n->width : 0;
}

// The strip's own record: whether its row is wider than it is.
struct Strip {
  NodeId pane;
  NodeId row;
  bool overflows = false;
};

double overflow_of(const Ui& ui, const Strip& strip) { return width_of(ui, strip.row) - width_of(ui, strip.pane); }

void on_wheel(Ui& ui, const Strip& strip, dori_ui::event::InputEvent& event) {
  event.consumed = true;
  if (!(overflow_of(ui, strip) > kOverflowSlack)) return;
  const double delta = event.delta_y != 0 ? event.delta_y : event.delta_x;
  const dori_ui::node::Node* n = ui.node(strip.pane);
  const auto* data = n ? n->kind.get<dori_ui::node::ScrollPaneData>() : nullptr;
  if (!data) return;
  ui.set_hvalue(strip.pane, data->h_value - delta / std::max(width_of(ui, strip.row), 1.0));
}

// A scroll pane around the tab row that scrolls sideways under the wheel,
// never vertically, and is never wider than the row.
NodeId tab_strip(Ui& ui, NodeId row) {
  const NodeId pane = ui.scroll_pane(row);
  if (auto* data = ui.node(pane)->kind.get<dori_ui::node::ScrollPaneData>()) {
    data->h_policy = 2;
    data->v_policy = 2;
  }
  ui.set_style(pane, "-fx-background-color: transparent; -fx-background: transparent; -fx-padding: 0;");
  ui.set_max_width(pane, kUsePref);
  auto strip = std::make_shared<Strip>(Strip{pane, row});
  ui.on(pane, dori_ui::event::kVScrollChanged, [](Ui& u, NodeId p) {
    const dori_ui::node::Node* n = u.node(p);
    const auto* data = n ? n->kind.get<dori_ui::node::ScrollPaneData>() : nullptr;
    if (data && data->v_value != 0) u.set_vvalue(p, 0);
  });
  ui.on(pane, dori_ui::event::kWidthChanged, [strip](Ui& u, NodeId p) {
    const double overflow = overflow_of(u, *strip);
    strip->overflows = overflow > kOverflowSlack;
    if (!strip->overflows) u.set_hvalue(p, 0);
  });
  ui.on(row, dori_ui::event::kHeightChanged, [pane](Ui& u, NodeId r) {
    const dori_ui::node::Node* n = u.node(r);
    dori_ui::node::Node* p = u.node(pane);
    auto* data = p ? p->kind.get<dori_ui::node::ScrollPaneData>() : nullptr;
    if (!n || !data || data->pref_viewport_height == n->height + 2) return;
    data->pref_viewport_height = n->height + 2;
    u.request_layout(pane);
  });
  ui.add_event_handler(
      pane, dori_ui::event::EventType::Scroll,
      [strip](Ui& u, dori_ui::event::InputEvent& event) { on_wheel(u, *strip, event); }, true);
  return pane;
}

// The heart's text: the count of wished items not owned, none for none.
std::string wished_count() {
  const std::size_t wished = unowned_wishlist().size();
  return wished ? std::to_string(wished) : std::string();
}

NodeId header_row(Ui& ui, std::uint8_t tab) {
  const NodeId title = widgets::classed_label(ui, {"label", "page-title"}, "Store");
  ui.set_padding(title, {0, 14, 0, 0});
  const NodeId row = ui.hbox({}, 0);
  ui.add_class(row, "store-tabs");
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(row, {4, 4, 4, 4});
  for (std::uint8_t i = 0; i < std::size(kTabNames); ++i) {
    std::vector<std::string> classes{"button", "store-tab", "no-motion"};
    if (i == tab) classes.emplace_back("store-tab-active");
    const NodeId button = button_label(ui, std::move(classes), kTabNames[i]);
    widgets::on_action(ui, button, [i](Ui& u) { select_tab(u, i); });
    ui.insert_child(row, Ui::kEnd, button);
  }
  ui.post_task(
      [row](Ui& u) {
        if (u.live(row)) dori_ui::glass::glass_panel(u, row, 20);
      },
      "store tabs glass");
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kGrowAlways);
  const NodeId header = ui.hbox({title, tab_strip(ui, row), spacer}, 10);
  ui.add_class(header, "utab-row");
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);

  const auto state = store_state();
  if (state && social_store::is_owner(*state)) {
    ui.insert_child(header, Ui::kEnd, icon_button(ui, "crown", kIconGrey, "", "Owner panel", [](Ui& u) {
                      app::app()->navigate(u, "owner");
                    }));
  }
  const bool on_wishlist = tab == kWishlist;
  const NodeId heart = icon_button(ui, "heart", on_wishlist ? kHeartRed : kIconGrey, wished_count(), "Wishlist",
                                   [on_wishlist](Ui& u) { select_tab(u, on_wishlist ? kFeatured : kWishlist); });
  if (on_wishlist) ui.set_style(heart, "-fx-border-color: rgba(255,107,122,0.6);");
  ui.insert_child(header, Ui::kEnd, heart);
  ui.insert_child(header, Ui::kEnd, icon_button(ui, "hanger", kIconGrey, "", "My Locker", [](Ui& u) {
                    app::app()->navigate(u, "locker");
                  }));
  return header;
}

// A page still on screen, and still the App's page, is built again.
void after_wallet(Ui& ui, const WalletSnapshot& before, const WalletView& after) {
  if (!wallet_changed(before, after) || !ui.window_of(before.page)) return;
  const app::AppPtr app = app::app();
  if (app->state().borrow()->last_page != before.page) return;
  show(app, ui);
}

void refresh_wallet_after(Ui& ui, NodeId page) {
  const auto state = store_state();
  if (!state) return;
  WalletSnapshot before{social_store::is_owner(*state), social_store::owned_ids(*state), page,
                        dori_net::social::wishlist::is_loaded(*state)};
  widgets::background(
      ui, [state, env = app::app()->env()] { return refresh_wallet(*state, env); },
      [before = std::move(before)](Ui& u, WalletView after) { after_wallet(u, before, after); });
}

// The content of the selected tab (or the open bundle) into `box` once the
// catalogue is in memory, after the banner of a tab that shows one when
// `banner`. The open bundle, if any.
std::optional<StoreBundle> fill_content(Ui& ui, NodeId box, std::uint8_t tab, bool ready, bool banner) {
  std::optional<StoreBundle> bundle;
  const PageState& state = page_state();
  if (ready && state.open_bundle) {
    for (StoreBundle& b : store_bundles()) {
      if (b.id == *state.open_bundle) {
        bundle = std::move(b);
        break;
      }
    }
  }
  if (bundle) {
    bundle_page(ui, box, *bundle);
  } else if (tab == kFeatured) {
    if (ready) build_featured(ui, box);
  } else {
    if (banner) ui.insert_child(box, Ui::kEnd, discord_banner(ui));
    if (ready && tab == kWishlist) {
      wishlist_tab(ui, box);
    } else if (ready) {
      tab_content(ui, box, tab);
    }
  }
  return bundle;
}

// The catalogue landed while the page waited for it: the page shown fills
// its content where it stands, so its entrance and the fade of the page it
// replaced go on; a page that opens a bundle is built again.
void catalogue_landed(Ui& ui, NodeId box, std::uint8_t tab) {
  if (!on_shown_page(ui, box)) return;
  if (page_state().open_bundle || page_state().tab != tab) {
    show(app::app(), ui);
    return;
  }
  (void)fill_content(ui, box, tab, true, false);
}

// Until the cosmetics catalogue is in memory the content stays empty and
// reads no file; the page fills it once the catalogue was read off the UI
// thread, with the equip files. The open bundle, if any.
std::optional<StoreBundle> start_content(Ui& ui, NodeId box, std::uint8_t tab) {
  const bool ready = locker::view::catalogue_ready(app::app()->env());
  if (!ready) {
    locker::view::load_catalogue(ui, box, [tab](Ui& u, NodeId waiting) { catalogue_landed(u, waiting, tab); });
  }
  return fill_content(ui, box, tab, ready, true);
}

}  // namespace

bool wallet_changed(const WalletSnapshot& before, const WalletView& after) {
  if (!before.staff && after.staff) return true;
  if (!before.wishlist_read && !unowned_wishlist().empty()) return true;
  if (before.owned.size() != after.owned.size()) return true;
  const std::set<std::string> had(before.owned.begin(), before.owned.end());
  return !std::all_of(after.owned.begin(), after.owned.end(), [&](const std::string& id) { return had.contains(id); });
}

void show_wished_count(Ui& ui, NodeId page) {
  // The header row leads the page; the heart is its last button but one.
  const std::vector<NodeId> parts = ui.children(page);
  const std::vector<NodeId> header = parts.empty() ? std::vector<NodeId>{} : ui.children(parts[0]);
  if (header.size() < 2) return;
  const NodeId heart = header[header.size() - 2];
  if (const std::string text = wished_count(); ui.text(heart) != text) ui.set_text(heart, text);
}

NodeId build(Ui& ui, Content content) {
  const PageState& state = page_state();
  const std::uint8_t tab = state.tab;
  const NodeId header = header_row(ui, tab);
  const NodeId box = ui.vbox({}, 26);
  ui.set_padding(box, {4, 4, 24, 0});

  // A page that enters from nothing shows none of its content in its
  // opening frame: a tab's content is built in the frame its entrance
  // starts, before the entrance picks the parts that come in one by one.
  std::optional<StoreBundle> bundle;
  if (content == Content::AfterFirstFrame && !state.open_bundle) {
    dori_ui::anim::after_first_frame(ui, [box, tab](Ui& u) {
      if (on_shown_page(u, box) && page_state().tab == tab) {
        (void)start_content(u, box, tab);
        u.layout();
      }
    });
  } else {
    bundle = start_content(ui, box, tab);
  }

  const NodeId scroll = ui.scroll_pane(box);
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.set_vgrow(scroll, kGrowAlways);
  keep_scroll(ui, scroll, ui.children(header).at(1), Place{tab, bundle ? std::optional(bundle->id) : std::nullopt});
  const NodeId root = ui.vbox({header, scroll}, 18);
  ui.add_class(root, "page");
  ui.add_class(root, "store-page");

  const NodeId holder = ui.vbox({}, 0);
  ui.set_visible(holder, false);
  ui.set_managed(holder, false);
  ui.insert_child(box, 0, holder);
  // Every build asks for the wallet and the rewards, once its first frame
  // is painted: their threads would start in that frame, beside the UI
  // thread on its cores. With the catalogue in memory, the tiles show the
  // last read of the equip files, and so the equip files are read again
  // then too: the tiles show what they say once it lands.
  dori_ui::anim::after_first_frame(ui, [root, holder](Ui& u) {
    refresh_wallet_after(u, root);
    rewards_strip::load(u, holder);
    if (locker::view::catalogue_ready(app::app()->env())) worn_state::read_again(u, root);
  });
  return root;
}

}  // namespace dori_launcher::screens::store::view
