#include "dori/launcher/shell/home_search.hpp"

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::home_search {

dori_ui::node::NodeId create(dori_ui::ui::Ui& ui) {
  const dori_ui::node::NodeId field = ui.text_field("", false, "text-field", "TextField");
  ui.set_pref_width(field, 250);
  ui.set_min_width(field, 150);
  return field;
}

}  // namespace dori_launcher::shell::home_search
