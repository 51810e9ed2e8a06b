#pragma once
// The install dialog: a modal card to pick one of a project's versions, with
// the checklist of its required dependencies and the changelog from the
// installed version. UI thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/launcher/screens/instance/install/install.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::instance::install {

// Called with the choice when the player presses Install.
using OnInstall = std::function<void(dori_ui::ui::Ui&, const Picked&)>;

// Opens the card over `host`; `versions` is never empty (the first is
// selected), `project_type` none means "mod".
void open_dialog(dori_ui::ui::Ui& ui, dori_ui::node::NodeId host, const dori_core::instance::Instance& profile,
                 const std::string& title, std::vector<dori_core::modrinth::ProjectVersion> versions,
                 const std::optional<std::string>& installed_version_id,
                 const std::optional<std::string>& project_type, OnInstall on_install);

}  // namespace dori_launcher::screens::instance::install
