/*
 * Makes an empty square box whose minimum, preferred and maximum sizes are all the same, so a
 * layout has no room to stretch or shrink it.
 */
#include "dori/launcher/screens/client_import.hpp"

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::client_import {

dori_ui::node::NodeId source_icon(dori_ui::ui::Ui& ui, std::string_view, double size) {
  const dori_ui::node::NodeId box = ui.region();
  ui.set_min_size(box, size, size);
  ui.set_pref_size(box, size, size);
  ui.set_max_size(box, size, size);
  return box;
}

}  // namespace dori_launcher::screens::client_import
