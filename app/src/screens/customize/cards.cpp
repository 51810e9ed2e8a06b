// The settings column and the preview of the selected screen. Until the
// screens' setting cards are built, the column holds the "Reset this
// screen" row of the four screens the Customize document keeps.

#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/customize/preview.hpp"
#include "dori/launcher/screens/customize/rows.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

void cards(dori_ui::ui::Ui& ui, const PagePtr& page) {
  clear_children(ui, page->column);
  const std::string& screen = selected_screen();
  if (screen != "glass") ui.insert_child(page->column, dori_ui::ui::Ui::kEnd, reset_screen_row(ui, page, screen));
  content(ui, page);
}

}  // namespace dori_launcher::screens::customize
