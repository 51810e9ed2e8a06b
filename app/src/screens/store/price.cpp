/*
 * Builds the coin icon and the price row used to show an amount in coins. The row puts the icon
 * first, then the price in gold, then a struck-through old price when there is a real reduction.
 * Sizes follow from the one font size passed in, so the parts scale together.
 */
#include "dori/launcher/screens/store/price.hpp"

#include <string>

#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store {

using dori_ui::node::NodeId;

NodeId coin_icon(dori_ui::ui::Ui& ui, double size) {
  const NodeId icon = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "");
  ui.set_graphic(icon, widgets::coin_image(ui, size));
  dori_ui::layout::set_fixed_size(ui, icon, size, size);
  return icon;
}

// Size is the font size in px of the current price. With 18 the coin is 21 wide and the old price
// is set at 16.
NodeId price_label(dori_ui::ui::Ui& ui, std::int64_t price, std::optional<std::int64_t> old_price, double size) {
  const NodeId now = widgets::text_label(ui, "store-price", format_thousands(price));
  ui.set_style(now, "-fx-text-fill: -dori-gold; -fx-font-family: 'Geist'; -fx-font-weight: bold; -fx-font-size: " +
                        widgets::plain_number(size) + "px;");
  const NodeId row = ui.hbox({coin_icon(ui, size + 3), now}, 6);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  // An old price equal to or below the current one is left out: 500 shows next to 400, but 400
  // next to 400 doesn't.
  if (old_price && *old_price > price) {
    const NodeId old = widgets::text_label(ui, "store-price-old", format_thousands(*old_price));
    ui.set_style(old, "-fx-text-fill: -dori-text-3; -fx-strikethrough: true; -fx-font-size: " +
                          widgets::plain_number(size - 2) + "px;");
    ui.insert_child(row, dori_ui::ui::Ui::kEnd, old);
  }
  return row;
}

}  // namespace dori_launcher::screens::store
