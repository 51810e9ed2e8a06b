#pragma once
// The navigation rail's part of page changes.

#include <string_view>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::shell::nav_rail {

// Stores the page key as the App's current page; the rail's selection
// follows it once the rail is built.
void set_active(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::string_view page);

// The News item's unread dot and the Friends badge (with the rail).
void refresh_news_dot(const app::AppPtr& app, dori_ui::ui::Ui& ui);
void refresh_friends_badge(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::shell::nav_rail
