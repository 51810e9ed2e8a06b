#include "dori/launcher/shell/nav_rail.hpp"

namespace dori_launcher::shell::nav_rail {

void set_active(const app::AppPtr& app, dori_ui::ui::Ui&, std::string_view page) {
  app->state().borrow_mut()->page = std::string(page);
}

void refresh_news_dot(const app::AppPtr&, dori_ui::ui::Ui&) {}

void refresh_friends_badge(const app::AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::shell::nav_rail
