#include "dori/launcher/screens/store/price.hpp"

#include <string>

#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store {

dori_ui::node::NodeId price_label(dori_ui::ui::Ui& ui, std::int64_t price, std::optional<std::int64_t> old_price,
                                  double size) {
  const std::string font = "-fx-font-size: " + std::to_string(static_cast<int>(size)) + "px;";
  const dori_ui::node::NodeId now = widgets::text_label(ui, "store-price", format_thousands(price));
  ui.set_style(now, font);
  const dori_ui::node::NodeId row = ui.hbox({now}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::BaselineLeft);
  if (old_price && *old_price > price) {
    const dori_ui::node::NodeId old = widgets::text_label(ui, "store-price-old", format_thousands(*old_price));
    ui.set_style(old, "-fx-font-size: " + std::to_string(static_cast<int>(size * 0.7)) + "px;");
    ui.insert_child(row, dori_ui::ui::Ui::kEnd, old);
  }
  return row;
}

}  // namespace dori_launcher::screens::store
