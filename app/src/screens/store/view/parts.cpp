#include "parts.hpp"

#include <limits>

#include "dori/launcher/app/app.hpp"
#include "dori/net/core/context.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {

std::shared_ptr<dori_net::social::store::StoreState> store_state() {
  const app::AppPtr app = app::app();
  return app->net() ? app->net()->store : nullptr;
}

std::int64_t whole_number(const dori_core::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return 0;
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    return value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? static_cast<std::int64_t>(value)
               : 0;
  }
  return it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

dori_ui::node::NodeId button_label(dori_ui::ui::Ui& ui, std::vector<std::string> classes, std::string_view text) {
  const dori_ui::node::NodeId button = ui.label(dori_ui::node::kButton, "Button", std::move(classes), text);
  ui.set_min_width(button, dori_ui::layout::kUsePref);
  return button;
}

}  // namespace dori_launcher::screens::store::view
