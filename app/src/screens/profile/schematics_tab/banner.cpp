// The banner that offers Litematica to a profile whose Litematica files
// the game can't place without it.
#include <algorithm>
#include <limits>
#include <utility>

#include "dori/core/instance/paths.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/install/dialog.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/launcher/screens/profile/schematics_tab/schematics_tab.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::schematics_tab {

namespace {

using dori_core::modrinth::ProjectVersion;
using dori_ui::ui::Ui;

// The picked version with its dependencies into the profile's mods; the
// tab is refreshed when the install ends.
void install_picked(Ui& ui, const TabPtr& tab, NodeId banner, const install::Picked& picked) {
  // The bar's id is handed to the installer whether or not the banner still stands. Other views of
  // the tab empty the notice row the banner sits in, and that can happen while the version dialog
  // is open; the install then runs with a bar that was never put on screen.
  const NodeId progress = ui.progress_bar(0);
  ui.set_pref_width(progress, 160);
  if (ui.live(banner)) ui.insert_child(banner, Ui::kEnd, progress);
  const auto folder = dori_core::instance::mods_dir(app::data_root(), tab->profile.id.value_or(""));
  install::install_with_dependencies(ui, tab->profile, dori_core::instance::ContentKind::Mod, folder, picked,
                                     std::nullopt, progress,
                                     std::make_shared<const std::function<void(Ui&)>>([tab](Ui& u) { refresh(u, tab); }));
}

// Continues look_up on the UI side once the worker has answered, and either explains an empty list
// or hands the versions to the dialog, whose pick leads to install_picked.
void versions_found(Ui& ui, const TabPtr& tab, NodeId banner, NodeId button, std::vector<ProjectVersion> versions) {
  // The button stands in for the whole banner here: if it went away during the lookup, neither the
  // alert nor the dialog appears over whatever the tab shows by then.
  if (!ui.live(button)) return;
  // Enabled again before the outcomes part, so the lookup can be repeated after the alert as well
  // as after a dialog closed without a pick.
  ui.set_disable(button, false);
  const std::string game = tab->profile.mc_version.value_or("");
  if (versions.empty()) {
    app::show_alert(ui, 4, "No compatible version", "No compatible version",
                    "Litematica has no version published for Minecraft " + game + " on Fabric.");
    return;
  }
  install::open_dialog(ui, tab->overlay, tab->profile, "Litematica", std::move(versions), std::nullopt, "mod",
                       [tab, banner](Ui& u, const install::Picked& picked) { install_picked(u, tab, banner, picked); });
}

// The button stays disabled while the worker runs, so a second click can't start a second lookup
// and open two dialogs. The captures with an initializer are evaluated as the lambda is made, so
// the offline state and the game version are read here and the worker never touches the tab.
void look_up(Ui& ui, const TabPtr& tab, NodeId banner, NodeId button) {
  ui.set_disable(button, true);
  widgets::background(
      ui,
      [skip = project_detail::offline(), game = tab->profile.mc_version.value_or("")] {
        // The result is a plain list, so being offline and a failed request both arrive as an
        // empty one and versions_found has a single check to make.
        if (skip) return std::vector<ProjectVersion>{};
        auto versions = dori_core::modrinth::project_versions(kLitematicaProject, game, "mod", "fabric");
        return versions ? std::move(*versions) : std::vector<ProjectVersion>{};
      },
      [tab, banner, button](Ui& u, std::vector<ProjectVersion> versions) {
        versions_found(u, tab, banner, button, std::move(versions));
      });
}

void add_banner(Ui& ui, const TabPtr& tab) {
  const NodeId text = ui.label(dori_ui::node::kLabel, "Label", {"label", "mod-card-text"},
                               "Litematica isn't in this profile yet, so the game can't place these .litematic files.");
  ui.set_wrap_text(text, true);
  // The text takes the row's spare width and wraps within it, which leaves the button at the far
  // end.
  ui.set_hgrow(text, kGrowAlways);
  ui.set_max_width(text, std::numeric_limits<double>::max());
  const NodeId button = small_button(ui, "Add Litematica");
  const NodeId banner = ui.hbox({text, button}, 10);
  ui.add_class(banner, "mod-card");
  ui.set_style(banner, "-fx-padding: 8 10 8 12;");
  ui.set_alignment(banner, dori_ui::css::Pos::CenterLeft);
  // Wired last because the handler needs the banner's id, which exists once the row has been built
  // around the text and the button.
  widgets::on_action(ui, button, [tab, banner, button](Ui& u) { look_up(u, tab, banner, button); });
  ui.insert_child(tab->notice_row, Ui::kEnd, banner);
}

}  // namespace

// True when at least one file carries the Litematica label and no mod record has Litematica's
// project id. One .litematic file with no mod records gives true; a list of .schem files alone
// gives false whatever mods there are. The label is compared as text, so it has to stay equal to
// the one kinds() assigns.
bool needs_banner(const std::vector<SchematicFile>& files, const std::vector<dori_core::instance::InstalledAsset>& mods) {
  const bool litematica = std::any_of(files.begin(), files.end(), [](const SchematicFile& f) {
    return f.label == "Litematica";
  });
  if (!litematica) return false;
  return std::none_of(mods.begin(), mods.end(), [](const dori_core::instance::InstalledAsset& mod) {
    return mod.project_id == kLitematicaProject;
  });
}

void litematica_banner(Ui& ui, const TabPtr& tab, const std::vector<SchematicFile>& files) {
  const bool any = std::any_of(files.begin(), files.end(), [](const SchematicFile& f) { return f.label == "Litematica"; });
  // The same label test needs_banner makes, done first on the calling thread so that a profile
  // without Litematica files costs no read of its mod records.
  if (!any) return;
  // The profile's mod records: read on a worker, the banner comes unless the
  // tab was refreshed meanwhile.
  widgets::background(
      ui,
      [data_root = app::data_root(), id = tab->profile.id.value_or(""), files] {
        // Works on copies of the data root, the profile's id and the file list, so the tab can
        // change freely while the records are read.
        return needs_banner(files,
                            dori_core::instance::read_installed_assets(data_root, id, dori_core::instance::ContentKind::Mod));
      },
      [tab, asked = tab->generation](Ui& u, bool needed) {
        // The row is checked along with the generation because add_banner inserts into it without
        // asking again.
        if (needed && tab->generation == asked && u.live(tab->notice_row)) add_banner(u, tab);
      });
}

}  // namespace dori_launcher::screens::instance::schematics_tab
