#pragma once
// The catalogue page of one project inside a content tab. UI thread.

#include <filesystem>
#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/screens/instance/packs/pack_tab.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::project_detail {

// Fills `host` with the project's page; `on_return` leaves it.
void show(dori_ui::ui::Ui& ui, dori_ui::node::NodeId host, const dori_core::instance::Instance& profile,
          dori_core::instance::ContentKind kind, const std::filesystem::path& folder, const std::string& project_id,
          packs::UiAction on_return);

}  // namespace dori_launcher::screens::instance::project_detail
