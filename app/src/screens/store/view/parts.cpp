/*
 * Gives the Store's tiles, prices and lists their shared helpers, which look up the App's state
 * anew on each call and keep nothing themselves. The price lookup goes through the store state:
 * with none at hand, the item's own price stands.
 */
#include "parts.hpp"

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {

std::shared_ptr<dori_net::social::store::StoreState> store_state() {
  const app::AppPtr app = app::app();
  return app->net() ? app->net()->store : nullptr;
}

std::int32_t service_price(const std::string& item_id, std::uint32_t own) {
  const auto fallback = static_cast<std::int32_t>(own);
  const auto state = store_state();
  return state ? dori_net::social::store::value_of(*state, item_id, fallback) : fallback;
}

std::optional<std::int64_t> whole_value(const dori_core::Json& value) { return coins::reply::whole(value); }

std::int64_t whole_number(const dori_core::Json& object, const char* key) { return coins::reply::integer(object, key); }

bool on_shown_page(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node) {
  if (!ui.live(node) || !ui.window_of(node)) return false;
  const std::optional<dori_ui::node::NodeId> page = app::app()->state().borrow()->last_page;
  if (!page) return false;
  // The walk starts at the node itself, so the page counts as being on its own page. A root
  // without a parent, or a parent the Ui no longer has, ends it with false.
  for (std::optional<dori_ui::node::NodeId> at = node; at;) {
    if (*at == *page) return true;
    const dori_ui::node::Node* n = ui.node(*at);
    at = n ? n->parent : std::nullopt;
  }
  return false;
}

dori_ui::node::NodeId button_label(dori_ui::ui::Ui& ui, std::vector<std::string> classes, std::string_view text) {
  const dori_ui::node::NodeId button = ui.label(dori_ui::node::kButton, "Button", std::move(classes), text);
  ui.set_min_width(button, dori_ui::layout::kUsePref);
  return button;
}

}  // namespace dori_launcher::screens::store::view
