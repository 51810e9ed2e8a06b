/*
 * Lets the player change a profile's Fabric Loader build and Fabric API from one popover.
 * open_loader_popover shows both lists as skeletons and starts a background job for each; the
 * replies reach show_loader_builds and show_fabric_api_versions, which draw clickable rows. A
 * click on a loader row writes the profile's pin at once, while a click on a Fabric API row closes
 * the popover and swaps the jar on a worker, with toasts to tell the outcome. The target structs
 * carry node ids and paths by copy from step to step, and the show functions check that their list
 * is still live before drawing.
 */
#include "dori/launcher/screens/profile/chips.hpp"

#include <fcntl.h>

#include <algorithm>
#include <utility>

#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/mods/loader_api.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/launcher/screens/profile/stagger_in.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::chips {

using dori_core::meta::Build;
using dori_core::modrinth::ProjectVersion;
using dori_ui::ui::Ui;
namespace fs = std::filesystem;

namespace {

constexpr const char* kDone = "#3DDC97";
constexpr const char* kWarning = "#ff9a9a";
constexpr std::string_view kJarSuffix = ".jar";

NodeId text(Ui& ui, std::string_view value, std::string_view cls) {
  return ui.label(dori_ui::node::kLabel, "Label", {"label", std::string(cls)}, value);
}

NodeId pill(Ui& ui, std::string_view value, std::string_view kind) {
  const NodeId p = text(ui, value, "version-tag-pill");
  ui.add_class(p, kind);
  return p;
}

// Wraps the action in a shared, immutable function, the form in which click actions are handed
// over.
void on_row_click(Ui& ui, NodeId row, std::function<void(Ui&)> action) {
  selection::set_click_action(ui, row, std::make_shared<const std::function<void(Ui&)>>(std::move(action)));
}

// "0.92.0+1.20.1" gives "0.92.0"; without a plus, find returns npos and the whole text is kept.
std::string_view before_plus(std::string_view v) { return v.substr(0, v.find('+')); }

// The loader build a profile pins, with the builds offered for its version.
struct PinnedAndBuilds {
  std::string current;
  // No value means the fetch was skipped or failed, an empty list means the answer held no builds.
  // The popover words the two differently.
  std::optional<std::vector<Build>> builds;
};

// The Fabric API the mods folder holds, with the versions offered for the
// game's version.
struct InstalledAndVersions {
  // The version part of the jar's file name, not something read from inside the jar.
  std::optional<std::string> installed;
  std::optional<std::vector<ProjectVersion>> versions;
};

}  // namespace

// Keeps the order it is given. The row limit is tested against the builds already accepted, so
// unusable ones don't take up rows.
std::vector<Build> offered_builds(const std::vector<Build>& builds) {
  std::vector<Build> out;
  for (const Build& b : builds) {
    if (out.size() == kLoaderRows) break;
    if (dori_core::mods::usable_loader_pin(b.version)) out.push_back(b);
  }
  return out;
}

// Ignores what follows the plus, so "0.92.0+1.20.1" and "0.92.0" count as the same build. The
// numbers before it must match exactly.
bool same_build(std::string_view a, std::string_view b) { return before_plus(a) == before_plus(b); }

// Finds the version by file name alone: the first entry with the Fabric API prefix and ".jar"
// wins, and what stands between the two is returned. A folder that can't be opened reads the same
// as one without the jar.
std::optional<std::string> installed_fabric_api(const fs::path& mods_dir) {
  auto folder = dori_core::folder_io::open_last_step(mods_dir, false);  // the game's folder: never a link
  if (!folder) return std::nullopt;
  for (const std::string& raw : dori_core::folder_io::names(folder->get())) {
    // File names needn't be valid UTF-8, so they are converted before they can end up in a label.
    const std::string name = dori::utf8::lossy(raw);
    // The length test keeps prefix and suffix from sharing characters in a short name; without it
    // the unsigned subtraction below could wrap.
    if (name.starts_with(dori_core::mods::kFabricApiJarPrefix) && name.ends_with(kJarSuffix) &&
        name.size() >= dori_core::mods::kFabricApiJarPrefix.size() + kJarSuffix.size()) {
      return name.substr(dori_core::mods::kFabricApiJarPrefix.size(),
                         name.size() - dori_core::mods::kFabricApiJarPrefix.size() - kJarSuffix.size());
    }
  }
  return std::nullopt;
}

NodeId version_row(Ui& ui, std::string_view version, bool current, const std::vector<NodeId>& pills) {
  const NodeId number = text(ui, version, "version-menu-number");
  // Growing needs room above the preferred width; the number then takes the free space and pushes
  // the pills to the right end.
  ui.set_max_width(number, std::numeric_limits<double>::max());
  ui.set_hgrow(number, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  std::vector<NodeId> children{number};
  children.insert(children.end(), pills.begin(), pills.end());
  if (current) {
    children.push_back(ui.icon("check", dori_ui::color::Color::parse("#7dd3a0"), 16, 2.4));
  } else {
    // As wide as the 16 pixel check icon, so pills line up between current and other rows.
    const NodeId gap = ui.region();
    ui.set_min_width(gap, 16);
    children.push_back(gap);
  }
  const NodeId row = ui.hbox(children, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.add_class(row, "version-menu-row");
  if (current) ui.add_class(row, "version-menu-row-current");
  return row;
}

void open_loader_popover(const ClickContext& context, Ui& ui) {
  // Without a supported version there is no default loader to compare with or fall back to, so no
  // popover opens.
  if (!context.support) return;
  const dori_core::launch::SupportedVersion& support = *context.support;
  const std::string mc = context.profile.mc_version.value_or("");
  const NodeId loaders = ui.vbox({skeleton::list(ui, 4)}, 2);
  const NodeId header = text(ui, "Fabric Loader for Minecraft " + mc, "version-menu-header");
  const NodeId scroll = ui.scroll_pane(loaders);
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.set_max_height(scroll, kListHeight);
  const NodeId note = text(ui, "Applies on the next start. Dori is tested with " + support.loader_version + ".", "t-muted");
  ui.set_wrap_text(note, true);
  const NodeId api_header = text(ui, "FABRIC API", "version-menu-header");
  const NodeId apis = ui.vbox({skeleton::list(ui, 2)}, 2);
  const NodeId content = ui.vbox({header, scroll, note, api_header, apis}, 6);
  // Inside the popover's padding: the wrapping note never widens it.
  ui.set_pref_width(content, kPopoverWidth - 16);
  // Below the chip, right edges aligned: the chip sits at a row's right end.
  const auto [opened, popup] = shell::popover::open(ui, context.anchor, content, 1, kPopoverWidth);
  // No popup means no list to fill, so neither worker is started.
  if (!opened) return;

  // Paths, ids and texts are copied out here for the jobs below; the context is only a reference
  // and may be gone when they run or answer.
  const app::AppPtr owner = app::app();
  const fs::path data = owner->env().data_dir;
  const std::string id = context.profile.id.value_or("");
  const fs::path mods = dori_core::instance::mods_dir(data, id);
  // A scripted run makes no network requests. Its workers still read the mods folder and the
  // pinned loader, and the lists end in their "can't reach" lines.
  const bool fetch = !owner->scripted();
  // The mods folder is listed with the versions, on the worker.
  FabricApiList api_target{apis, mods, std::nullopt, mc, popup, context.toast_host};
  widgets::background(
      ui,
      [fetch, mc, mods] {
        InstalledAndVersions out{installed_fabric_api(mods), std::nullopt};
        if (!fetch) return out;
        if (auto versions = dori_core::modrinth::project_versions("fabric-api", mc, "mod", "fabric")) {
          out.versions = std::move(*versions);
        }
        return out;
      },
      [api_target](Ui& u, InstalledAndVersions got) mutable {
        // The installed version is known only now and must be set before the rows are drawn, since
        // it decides which one gets the check mark.
        api_target.installed = std::move(got.installed);
        show_fabric_api_versions(u, api_target, std::move(got.versions));
      });
  // The profile's pinned build is read with the list, on the worker.
  LoaderList loader_target{loaders, id, "", support.loader_version, popup, context.chip_label, context.toast_host};
  // A second, separate job: each list is filled from its own reply and can fail without affecting
  // the other.
  widgets::background(
      ui,
      [fetch, mc, data, id, fallback = support.loader_version] {
        PinnedAndBuilds out{dori_core::mods::pinned_fabric_loader(data, id, fallback), std::nullopt};
        if (!fetch) return out;
        if (auto builds = dori_core::meta::loader_builds(mc)) out.builds = std::move(*builds);
        return out;
      },
      [loader_target](Ui& u, PinnedAndBuilds got) mutable {
        // Replaces the empty text the target was created with; until this is set no build could be
        // marked as current.
        loader_target.current = std::move(got.current);
        show_loader_builds(u, loader_target, std::move(got.builds));
      });
}

void show_loader_builds(Ui& ui, const LoaderList& target, std::optional<std::vector<Build>> builds) {
  // The popover may have been closed while the worker was busy.
  if (!ui.live(target.list)) return;
  ui.replace_children(target.list, {});
  if (!builds || builds->empty()) {
    ui.insert_child(target.list, Ui::kEnd,
                    text(ui, builds ? "No loader builds found" : "Couldn't reach Fabric - try again", "t-muted"));
    return;
  }
  const std::vector<Build> offered = offered_builds(*builds);
  for (std::size_t i = 0; i < offered.size(); ++i) {
    const Build& build = offered[i];
    std::vector<NodeId> pills;
    if (!build.stable) pills.push_back(pill(ui, "Beta", "version-tag-beta"));
    // Recommended is the version Dori is tested with, matched as exact text, and needn't be the
    // newest or the current one.
    if (build.version == target.default_version) pills.push_back(pill(ui, "Recommended", "version-tag-newest"));
    const NodeId row = version_row(ui, build.version, build.version == target.current, pills);
    // The version is copied into the action, as the list it comes from ends with this function.
    // The target is copied too, which gives choose_loader the popup and chip to update.
    on_row_click(ui, row, [target, version = build.version](Ui& u) { choose_loader(u, target, version); });
    ui.insert_child(target.list, Ui::kEnd, row);
    stagger_in(ui, row, i);
  }
}

// The pin is written right here, not on a worker. The popover closes first, so success and failure
// are both told by a toast.
void choose_loader(Ui& ui, const LoaderList& target, const std::string& version) {
  ui.close_popup(target.popup);
  if (auto pinned = dori_core::launch::set_fabric_loader_pin(app::app()->env().data_dir, target.profile_id,
                                                             target.default_version, version);
      !pinned) {
    widgets::toast(ui, target.toast_host, "warning", kWarning, "Couldn't change the loader: " + pinned.error().text());
    return;
  }
  // Reached only once the pin is stored, so the chip never shows a build that wasn't saved.
  ui.set_text(target.chip_label, version);
  widgets::toast(ui, target.toast_host, "check", kDone, "Fabric Loader " + version + " - used from the next start");
}

void show_fabric_api_versions(Ui& ui, const FabricApiList& target, std::optional<std::vector<ProjectVersion>> versions) {
  if (!ui.live(target.list)) return;
  ui.replace_children(target.list, {});
  if (!versions || versions->empty()) {
    // No answer is not the same as no build.
    const std::string said =
        versions ? "No Fabric API for " + target.mc_version : std::string("Modrinth can't be reached right now.");
    ui.insert_child(target.list, Ui::kEnd, text(ui, said, "t-muted"));
    return;
  }
  // The smaller of the two counts keeps the index inside a list shorter than the row limit.
  for (std::size_t i = 0; i < std::min(versions->size(), kFabricApiRows); ++i) {
    const ProjectVersion& version = (*versions)[i];
    const std::string number = version.version_number.value_or("");
    const bool installed = target.installed && same_build(number, *target.installed);
    std::vector<NodeId> pills;
    // Relies on the versions arriving newest first; nothing here sorts them.
    if (i == 0) pills.push_back(pill(ui, "Newest", "version-tag-newest"));
    const NodeId row = version_row(ui, number, installed, pills);
    on_row_click(ui, row, [target, version, installed](Ui& u) { choose_fabric_api(u, target, version, installed); });
    ui.insert_child(target.list, Ui::kEnd, row);
  }
}

void choose_fabric_api(Ui& ui, const FabricApiList& target, const ProjectVersion& version, bool installed) {
  // A click on the installed row does nothing and leaves the popover open.
  if (installed) return;
  ui.close_popup(target.popup);
  widgets::toast(ui, target.toast_host, "check", kDone, "Getting Fabric API " + version.version_number.value_or("") + "...");
  // The environment is fetched before the job starts, outside the worker. Only the toast host goes
  // to the reply, since the popover with its list is already closed.
  widgets::background(
      ui, [env = app::app()->env(), mods = target.mods_dir, version] { return install_fabric_api(env, mods, version); },
      [host = target.toast_host](Ui& u, dori::Result<std::string> result) { fabric_api_installed(u, host, std::move(result)); });
}

// Runs on the worker and returns the version number for the toast, or an error. Checks that need
// no folder come first, so a build without a usable file changes nothing on disk.
dori::Result<std::string> install_fabric_api(const dori_core::Env& env, const fs::path& mods_dir,
                                             const ProjectVersion& version) {
  if (version.files.empty()) return dori::Error("that build has no file to download");
  // The first file flagged as primary is taken, otherwise the first in the list; front() is valid
  // because an empty list was turned away above.
  const auto primary = std::find_if(version.files.begin(), version.files.end(), [](const auto& f) { return f.primary; });
  const dori_core::modrinth::VersionFile& file = primary != version.files.end() ? *primary : version.files.front();
  if (!file.filename.ends_with(kJarSuffix)) return dori::Error(file.filename + " is not a .jar file");
  // Held until the function returns, so the download and the clean-up happen under one lock.
  const dori_core::instance::ModsLock lock(mods_dir);
  auto folder = dori_core::folder_io::open_last_step(mods_dir, true);
  if (!folder) return folder.error();
  // The new jar comes in first; only then do the other builds go.
  if (auto downloaded = dori_core::mods::download_catalogue_file_at(env, file, folder->get(), file.filename); !downloaded) {
    // Leaving here skips the clean-up, so a failed download doesn't cost the player the Fabric API
    // already installed.
    return downloaded.error();
  }
  for (const std::string& name : dori_core::folder_io::names(folder->get())) {
    // The folder is listed after the download and so contains the new jar too; comparing names
    // keeps it from being removed with the old ones.
    if (name != file.filename && name.starts_with(dori_core::mods::kFabricApiJarPrefix) && name.ends_with(kJarSuffix)) {
      (void)dori_core::mods::remove_file_or_link(folder->get(), name);
    }
  }
  return version.version_number.value_or("");
}

void fabric_api_installed(Ui& ui, NodeId toast_host, dori::Result<std::string> result) {
  if (result) {
    widgets::toast(ui, toast_host, "check", kDone, "Fabric API " + *result + " - used from the next start");
  } else {
    widgets::toast(ui, toast_host, "warning", kWarning, "Couldn't change Fabric API: " + result.error().text());
  }
}

}  // namespace dori_launcher::screens::instance::chips
