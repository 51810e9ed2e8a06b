// Stand-ins for the store's look panels and pictures and the effect
// renderer's prewarm and the cloak import dialog, under their owners' names (see seams.hpp).

#include "dori/launcher/screens/locker/seams.hpp"

#include "dori/launcher/screens/locker/cloaks.hpp"

#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

using dori_ui::ui::Ui;

NodeId aura_look_panel(Ui& ui, std::string_view, AuraLookChanged) { return ui.vbox({}, 0); }
NodeId volume_row(Ui& ui) { return ui.vbox({}, 0); }
NodeId kill_fx_color_panel(Ui& ui, std::string_view, ColourChanged) { return ui.vbox({}, 0); }
NodeId wear_color_panel(Ui& ui, std::string_view) { return ui.vbox({}, 0); }
NodeId wear_height_panel(Ui& ui, const dori_core::data::wear::WearItem&) { return ui.vbox({}, 0); }

}  // namespace dori_launcher::screens::store::item_pages

namespace dori_launcher::screens::store::art {
namespace {

using dori_ui::ui::Ui;

NodeId sized_box(Ui& ui, double width, double height) {
  const NodeId box = ui.stack_pane({});
  dori_ui::layout::set_fixed_size(ui, box, width, height);
  return box;
}

// An image view with no picture yet, fitted to the asked size.
NodeId empty_picture(Ui& ui, double width, std::optional<double> height) {
  const NodeId view = ui.image_view(std::nullopt);
  ui.set_fit_width(view, width);
  if (height) ui.set_fit_height(view, *height);
  ui.set_preserve_ratio(view, true);
  return view;
}

}  // namespace

NodeId wing_image_view(Ui& ui, std::string_view, double size) { return empty_picture(ui, size, size); }
NodeId aura_art(Ui& ui, std::string_view, double width, double height) { return sized_box(ui, width, height); }
NodeId kill_fx_art(Ui& ui, std::string_view, double width, double height) { return sized_box(ui, width, height); }
NodeId catalog_image_view(Ui& ui, const dori_core::data::wear::WearItem&, double width) {
  return empty_picture(ui, width, std::nullopt);
}
void wings_on_hover(Ui&, NodeId, NodeId) {}

}  // namespace dori_launcher::screens::store::art

namespace dori_launcher::screens::locker::cape_import {

void show(dori_ui::ui::Ui&, const std::filesystem::path&, dori_ui::node::NodeId) {}

}  // namespace dori_launcher::screens::locker::cape_import

namespace dori_ui::effects {

void prewarm(const dori_core::Env&, std::string_view) {}

}  // namespace dori_ui::effects
