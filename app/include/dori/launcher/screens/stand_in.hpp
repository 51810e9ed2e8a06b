#pragma once
// A plain page for the rail's pages that have none of their own yet: its
// title on an empty card.

#include <string_view>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::stand_in {

// Whether the page name is one of the rail's pages other than Home.
bool covers(std::string_view page);

// Registers the page as the page action, marks its rail item and shows it.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::string_view page);

}  // namespace dori_launcher::screens::stand_in
