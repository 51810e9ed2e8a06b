// Opening the project page: the loading placeholder, the load on a
// background task, the failure state, and installing into the profile.
#include <optional>
#include <tuple>
#include <utility>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::project_detail {

namespace {

using dori_core::modrinth::Project;
using dori_core::modrinth::ProjectVersion;
using dori_ui::ui::Ui;

// A loaded project with its versions: the project fetched (its description
// parsed into blocks, the text dropped), the versions fetched or empty.
struct Loaded {
  Project project;
  std::vector<BodyBlock> body;
  std::vector<ProjectVersion> versions;
  // load() leaves this empty and show() fills it. On a page from show_with() it stays empty, so
  // the header button there reads "Install" or "No version".
  std::vector<std::string> installed;  // version ids
};

// Worker thread: nothing when the project can't be fetched; versions that
// can't be fetched count as none.
std::optional<Loaded> load(bool skip, const std::string& project_id, const std::string& game_version,
                           const std::string& project_type) {
  // Ends like a failed fetch, so a skipped load shows the failure state.
  if (skip) return std::nullopt;
  std::optional<Project> project = dori_core::modrinth::get_project(project_id);
  if (!project) return std::nullopt;
  // Takes the text out of the project before the project is moved into the result. A missing
  // description parses as empty text, gives no blocks and is shown as "No description provided."
  // Parsing here keeps the pattern matching off the UI thread.
  std::vector<BodyBlock> body = parse_body(std::exchange(project->body, std::nullopt).value_or(""));
  // Asks for Fabric versions only. A failed request ends as an empty list, which the header shows
  // as a disabled "No version" button.
  auto versions = dori_core::modrinth::project_versions(project_id, game_version, project_type, "fabric");
  return Loaded{std::move(*project), std::move(body), versions ? std::move(*versions) : std::vector<ProjectVersion>{},
                {}};
}

void show_failure(Ui& ui, NodeId container, BackAction back) {
  const NodeId message =
      ui.label(dori_ui::node::kLabel, "Label", {"label", "empty-state"}, std::string(kLoadFailed));
  // The back button is part of the failure state because the loading card has been replaced and
  // nothing else here leads away.
  ui.replace_children(container, {ui.vbox({widgets::back_button(ui, "", std::move(back)), message}, 12)});
}

// The completion of an opening: the page, the failure state, or nothing
// once the container is gone.
void land(Ui& ui, NodeId container, const BackAction& back, std::optional<Loaded> loaded, const InstallAction& install) {
  // The user may have left while the load ran, so the container is checked before any node is
  // built for it.
  if (!ui.live(container)) return;
  if (!loaded) {
    show_failure(ui, container, back);
    return;
  }
  const NodeId page = build_page(ui, back, loaded->project, loaded->body, std::move(loaded->versions),
                                 std::move(loaded->installed), install);
  ui.replace_children(container, {page});
}

}  // namespace

// A scripted run stays off the network unless the property dori.flows is set; both entry points
// then end in the failure state.
bool offline() {
  return app::app()->scripted() && !dori_system::properties::get("dori.flows");
}

void show(Ui& ui, NodeId container, const dori_core::instance::Instance& profile, dori_core::instance::ContentKind kind,
          const std::filesystem::path& folder, const std::string& project_id, BackAction back) {
  ui.replace_children(container, {skeleton::card(ui)});
  // Carries everything reopen() needs to run show() again with the same arguments, including the
  // container and the back action.
  Opening opening{profile, kind, folder, project_id, std::move(back), container};
  widgets::background(
      ui,
      [skip = offline(), project_id, game = profile.mc_version.value_or(""), profile_id = profile.id.value_or(""),
       type = std::string(install::project_type(kind)), data = app::data_root(), kind] {
        std::optional<Loaded> loaded = load(skip, project_id, game, type);
        if (!loaded) return loaded;
        for (const auto& asset : dori_core::instance::read_installed_assets(data, profile_id, kind)) {
          // Assets without a version id can't be matched to a listed version and are left out.
          if (asset.version_id) loaded->installed.push_back(*asset.version_id);
        }
        return loaded;
      },
      [opening = std::move(opening)](Ui& u, std::optional<Loaded> loaded) {
        const InstallAction install = std::make_shared<const std::function<void(Ui&, ProjectVersion)>>(
            [opening](Ui& v, ProjectVersion version) { install_into_profile(v, opening, version); });
        land(u, opening.container, opening.back, std::move(loaded), install);
      });
}

// Variant for callers that bring their own install action. It shares load() and land() with show()
// but reads no installed assets.
void show_with(Ui& ui, NodeId container, const std::string& project_id, const std::string& project_type,
               const std::string& game_version, BackAction back, InstallAction install) {
  ui.replace_children(container, {skeleton::card(ui)});
  widgets::background(
      ui, [skip = offline(), project_id, game_version, project_type] {
        return load(skip, project_id, game_version, project_type);
      },
      [container, back = std::move(back), install = std::move(install)](Ui& u, std::optional<Loaded> loaded) {
        land(u, container, back, std::move(loaded), install);
      });
}

// Hands reopen() over as the callback. When that runs, the page is loaded afresh and the installed
// assets are read again, so the button left at "Installing..." is replaced by one that reflects
// the new state.
void install_into_profile(Ui& ui, const Opening& opening, const ProjectVersion& version) {
  const NodeId progress = ui.progress_bar(0);
  install::install_version(ui, opening.profile, opening.kind, opening.folder, version, std::nullopt, progress,
                           std::make_shared<const std::function<void(Ui&)>>(
                               [opening](Ui& u) { reopen(u, opening); }));
}

// Goes through the whole of show(), so the loading card appears again and the project is fetched
// again.
void reopen(Ui& ui, const Opening& opening) {
  show(ui, opening.container, opening.profile, opening.kind, opening.folder, opening.project_id, opening.back);
}

}  // namespace dori_launcher::screens::instance::project_detail
