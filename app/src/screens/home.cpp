/*
 * Shows Home as an empty styled pane, after recording show as the page function and marking the
 * rail entry; leave_arcade does nothing here.
 */
#include "dori/launcher/screens/home.hpp"

#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home {

void show(const app::AppPtr& app, dori_ui::ui::Ui& ui) {
  app->set_page_fn(&show);
  shell::nav_rail::set_active(app, ui, "home");
  const app::NodeId page = ui.stack_pane({});
  ui.add_class(page, "home-glass");
  app->set_content(ui, page);
}

void leave_arcade(dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::screens::home
