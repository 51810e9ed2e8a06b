#pragma once
// The install dialog: a modal card to pick one of a project's versions, with
// the checklist of its required dependencies and the changelog from the
// installed version. UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::instance::install {

// Called with the choice when the player presses Install.
using OnInstall = std::function<void(dori_ui::ui::Ui&, const Picked&)>;

// The dependency checklist of the selected version; shared by the dialog's
// handlers.
struct Checklist {
  // One per check box shown: the box and the dependency version it installs.
  std::shared_ptr<std::vector<std::pair<dori_ui::node::NodeId, dori_core::modrinth::ProjectVersion>>> rows =
      std::make_shared<std::vector<std::pair<dori_ui::node::NodeId, dori_core::modrinth::ProjectVersion>>>();
  // Raised by every refresh: older results are dropped.
  std::shared_ptr<std::uint32_t> generation = std::make_shared<std::uint32_t>(0);
  dori_ui::node::NodeId box;

  // Rebuilds the checklist for the version; its rows come from a
  // background task.
  void refresh(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
               const dori_core::modrinth::ProjectVersion& version) const;
  // The rows of the refresh numbered `of`; nothing once the box is gone or a
  // newer refresh started.
  void fill(dori_ui::ui::Ui& ui, std::uint32_t of, const std::vector<Row>& found) const;
  // The versions of the check boxes still shown and ticked, in row order.
  std::vector<dori_core::modrinth::ProjectVersion> checked(const dori_ui::ui::Ui& ui) const;
};

// Opens the card over `host`; `versions` is never empty (the first is
// selected), `project_type` none means "mod".
void open_dialog(dori_ui::ui::Ui& ui, dori_ui::node::NodeId host, const dori_core::instance::Instance& profile,
                 const std::string& title, std::vector<dori_core::modrinth::ProjectVersion> versions,
                 const std::optional<std::string>& installed_version_id,
                 const std::optional<std::string>& project_type, OnInstall on_install);

}  // namespace dori_launcher::screens::instance::install
