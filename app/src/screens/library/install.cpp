/*
 * Turns a Modrinth modpack into a new profile. A click marks the request as under way, a worker
 * chooses a version, the profile is made, and a second worker downloads and installs the files
 * before the profile's page opens. Each stage hands over to the next through a callback on the Ui.
 * The request is keyed by project id and must be ended on every way out, or the pack would stay
 * marked as installing.
 */
#include "dori/launcher/screens/library/install.hpp"

#include <algorithm>
#include <utility>

#include "dori/core/download/download.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/modpack/modpack.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/profiles/new_profile.hpp"
#include "dori/launcher/screens/profile/modpacks_tab/modpacks_tab.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::library {

namespace {

using dori_core::instance::Instance;
using dori_core::modrinth::ProjectVersion;
using dori_ui::ui::Ui;

// The launcher's Minecraft versions, in the order that decides a pack's.
std::vector<std::string> supported_versions() {
  std::vector<std::string> out;
  for (const dori_core::launch::SupportedVersion& v : dori_core::launch::SupportedVersion::all()) {
    out.push_back(v.mc_version);
  }
  return out;
}

// A version that lists no loaders at all is let through; one that lists them must name "fabric".
bool on_fabric(const ProjectVersion& v) {
  return !v.loaders || std::find(v.loaders->begin(), v.loaders->end(), "fabric") != v.loaders->end();
}

namespace on_its_way = social::on_its_way;

// A pack's install from its click to its last message: one at a time, from
// any row showing the pack, also from a list built again meanwhile.
on_its_way::Request install_of(const std::string& project_id) { return {"modpack install", project_id}; }

// The pack's files into the new profile, on a worker; its page once they are.
void install_into(Ui& ui, const std::string& project_id, const std::string& title, const ProjectVersion& version,
                  const Instance& made) {
  // The toast hangs on the shell and not on the clicked button, whose row may have been replaced
  // by a new search since.
  const app::AppPtr app = app::app();
  widgets::toast(ui, app->shell(), "info", "#5aa9ff", "Installing " + title + "...");
  widgets::background(
      ui,
      [env = app->env(), id = made.id.value_or(""), version, profile = made] {
        // The install must finish before the profile is read back, so its status is stored first.
        // If the profile can't be found, the one made earlier stands in for it.
        dori::Status result = install_modpack_files(env, id, version);
        // The profile as the install left it, read here too.
        return std::make_pair(std::move(result), app::find_profile(env.data_dir, id).value_or(profile));
      },
      [project_id, title](Ui& u, std::pair<dori::Status, Instance> done) {
        modpack_installed(u, project_id, title, done.second, std::move(done.first));
      });
}

}  // namespace

// The first fitting pack version in the given order wins, and the launcher's own order then picks
// the Minecraft version. If that order were 1.21.4, 1.20.1 and the pack version listed 1.20.1 and
// 1.21.4, the result would be 1.21.4.
std::optional<ChosenVersion> pick_version(const std::vector<ProjectVersion>& versions) {
  const std::vector<std::string> supported = supported_versions();
  for (const ProjectVersion& v : versions) {
    // Without a Minecraft version there is nothing to make the profile with, so such an entry is
    // passed over.
    if (!on_fabric(v) || !v.game_versions || v.game_versions->empty()) continue;
    for (const std::string& minecraft : supported) {
      if (std::find(v.game_versions->begin(), v.game_versions->end(), minecraft) != v.game_versions->end()) {
        return ChosenVersion{v, minecraft};
      }
    }
  }
  return std::nullopt;
}

// Asks Modrinth over the network, so it is run on a worker. The result has three forms: the chosen
// version, an error text, or the sign that none fits.
VersionChoice choose_modpack_version(const std::string& project_id) {
  auto versions = dori_core::modrinth::project_versions(project_id, std::nullopt, "modpack", "fabric");
  if (!versions) return versions.error().text();
  if (std::optional<ChosenVersion> chosen = pick_version(*versions)) return std::move(*chosen);
  return NothingSuitable{};
}

// Used both on a click and for rows built while the install is under way, so that both look alike.
void show_installing(Ui& ui, NodeId button) {
  ui.set_disable(button, true);
  ui.set_graphic(button, ui.icon("check", dori_ui::color::Color::parse("#8de8ac"), 14, 2.4));
}

bool modpack_installing(const Ui& ui, const std::string& project_id) {
  return on_its_way::pending(ui, install_of(project_id));
}

// The entry point for a click, called with the Ui.
void install_modpack_profile(Ui& ui, NodeId button, const std::string& project_id, const std::string& title) {
  show_installing(ui, button);
  // If the pack is already on its way, this click starts no second install, but its button has
  // been marked like the first one.
  if (!on_its_way::begin(ui, install_of(project_id))) return;
  widgets::toast(ui, button, "info", "#5aa9ff", "Getting " + title + "...");
  widgets::background(
      ui, [project_id] { return choose_modpack_version(project_id); },
      [project_id, title](Ui& u, VersionChoice choice) {
        modpack_version_chosen(u, project_id, title, std::move(choice));
      });
}

// Takes up the worker's choice. Both failures end the request before their message, so the pack
// can be tried again.
void modpack_version_chosen(Ui& ui, const std::string& project_id, const std::string& title, VersionChoice choice) {
  const app::AppPtr app = app::app();
  if (const std::string* failure = std::get_if<std::string>(&choice)) {
    on_its_way::end(ui, install_of(project_id));
    app->show_message(ui, "Couldn't reach Modrinth", *failure);
    return;
  }
  if (std::holds_alternative<NothingSuitable>(choice)) {
    on_its_way::end(ui, install_of(project_id));
    app->show_message(ui, "Not available", title + " has no Fabric version for a Minecraft version Dori runs.");
    return;
  }
  // A reference into the by-value `choice`; the version is moved out of it into the callback
  // below, which may run after this function has returned.
  ChosenVersion& chosen = std::get<ChosenVersion>(choice);
  profiles::make_new(ui, {title, chosen.minecraft, dori_core::instance::Icon::builtin("diamond")},
                     "Couldn't install " + title,
                     [project_id, title, version = std::move(chosen.version)](Ui& u, std::optional<Instance> made) {
                       if (made) {
                         install_into(u, project_id, title, version, *made);
                       } else {
                         // No profile was made, so no later stage will run and the request has to
                         // end here.
                         on_its_way::end(u, install_of(project_id));
                       }
                     });
}

// Downloads the pack and unpacks it into an existing profile. It blocks and takes no Ui, so it
// belongs on a worker.
dori::Status install_modpack_files(const dori_core::Env& env, const std::string& profile_id,
                                   const ProjectVersion& version) {
  auto archive = instance::modpacks_tab::fetch_pack(env, version);
  if (!archive) return archive.error();
  auto installed = dori_core::modpack::install_mrpack(env, profile_id, *archive, [](double) {});
  // Called before the result is checked, so the record of verified files is saved after a failed
  // install too.
  dori_core::download::save_verified_files(env);
  if (!installed) return installed.error();
  return dori::ok();
}

// The last stage, reached with success or failure. On failure the profile made earlier isn't
// removed here.
void modpack_installed(Ui& ui, const std::string& project_id, const std::string& title, const Instance& profile,
                       dori::Status result) {
  // Ended before anything is shown, so a row built from now on offers the install again.
  on_its_way::end(ui, install_of(project_id));
  const app::AppPtr app = app::app();
  if (!result) {
    app->show_message(ui, "Couldn't install " + title, result.error().text());
    return;
  }
  widgets::toast(ui, app->shell(), "check", "#3ddc97", title + " is ready");
  instance::show(app, ui, profile);
}

}  // namespace dori_launcher::screens::library
