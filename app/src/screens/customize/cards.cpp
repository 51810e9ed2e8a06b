// The settings column and the preview of the selected screen. Until the
// screens' setting cards are built, the column holds the "Reset this
// screen" row of the four screens the Customize document keeps.

#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/customize/rows.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

namespace {

void clear_children(dori_ui::ui::Ui& ui, dori_ui::node::NodeId parent) {
  for (const dori_ui::node::NodeId child : ui.children(parent)) ui.destroy(child);
}

}  // namespace

void cards(dori_ui::ui::Ui& ui, const PagePtr& page) {
  clear_children(ui, page->column);
  clear_children(ui, page->preview);
  const std::string& screen = selected_screen();
  if (screen != "glass") ui.insert_child(page->column, dori_ui::ui::Ui::kEnd, reset_screen_row(ui, page, screen));
}

}  // namespace dori_launcher::screens::customize
