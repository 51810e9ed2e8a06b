/*
 * Builds small square tiles with a glyph inside, one styled by class and one tinted in its glyph's
 * own colour.
 */
#include "dori/launcher/widgets/icon_tile.hpp"

#include "dori/ui/color.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

dori_ui::node::NodeId icon_tile(dori_ui::ui::Ui& ui, std::string_view icon) {
  const dori_ui::node::NodeId tile = ui.stack_pane({ui.icon(icon, dori_ui::color::Color::parse("#C9C9D1"), 17, 1.9)});
  ui.add_class(tile, "icon-tile");
  ui.set_pref_size(tile, 32, 32);
  return tile;
}

dori_ui::node::NodeId tinted_badge(dori_ui::ui::Ui& ui, std::string_view icon, std::string_view colour, double box,
                                   double radius, double icon_size, double stroke) {
  const dori_ui::node::NodeId glyph = ui.icon(icon, dori_ui::color::Color::parse(colour), icon_size, stroke);
  const dori_ui::node::NodeId tile = ui.stack_pane({glyph});
  dori_ui::layout::set_fixed_size(ui, tile, box, box);
  // Appending 22 gives a six-digit hex colour an alpha of 0x22, about 13%: #C9C9D1 becomes
  // #C9C9D122. The colour therefore has to come in the #RRGGBB form. The radius loses its
  // fraction, 8.9 giving 8.
  ui.set_style(tile, "-fx-background-color: " + std::string(colour) + "22; -fx-background-radius: " +
                         std::to_string(static_cast<int>(radius)) + ";");
  return tile;
}

}  // namespace dori_launcher::widgets
