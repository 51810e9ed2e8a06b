#include "dori/launcher/widgets/icon_tile.hpp"

#include "dori/ui/color.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

dori_ui::node::NodeId icon_tile(dori_ui::ui::Ui& ui, std::string_view icon) {
  const dori_ui::node::NodeId tile = ui.stack_pane({ui.icon(icon, dori_ui::color::Color::parse("#C9C9D1"), 17, 1.9)});
  ui.add_class(tile, "icon-tile");
  ui.set_pref_size(tile, 32, 32);
  return tile;
}

}  // namespace dori_launcher::widgets
