// The Datapacks tab's catalogue search, its result rows and Add buttons,
// and a datapack's catalogue page in the tab's host.
#include "dori/launcher/screens/profile/datapacks_tab/catalogue.hpp"

#include <utility>

#include "dori/core/modpack/world_datapacks.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/install.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/world_picker.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/world_view.hpp"
#include "dori/launcher/screens/profile/format_count.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {
namespace {

namespace fs = std::filesystem;
using dori_core::modrinth::Project;
using dori_core::modrinth::ProjectVersion;
using dori_core::modrinth::SearchHit;
using dori_ui::ui::Ui;

// Passed to the search as its upper limit. There is no paging, so hits beyond it are reached only
// by a narrower query.
constexpr std::uint64_t kSearchLimit = 20;

using Versions = std::optional<std::vector<ProjectVersion>>;

// A catalogue page's data for one world.
struct Detail {
  Project project;
  std::vector<project_detail::BodyBlock> body;  // the description, parsed here
  // Empty both when no version fits and when the version request failed; the page opens either
  // way.
  std::vector<ProjectVersion> versions;
  std::vector<std::string> installed;  // version ids recorded for the world
};

// Keeps a failed request (no value) apart from an answer without versions (empty list).
Versions datapack_versions(const std::string& project_id, const std::string& game_version) {
  auto versions = dori_core::modrinth::project_versions(project_id, game_version, "datapack", "");
  if (!versions) return std::nullopt;
  return std::move(*versions);
}

// The Add button: the newest version for the profile's game version into
// the target world, then "Added" and the panel's after-install action; back
// to "Add" when no version fits or the install failed.
void wire_add(Ui& ui, const AddPanelPtr& panel, const SearchHit& hit, const std::optional<fs::path>& folder,
              NodeId button, NodeId progress) {
  const auto installed = std::make_shared<const std::function<void(Ui&, bool)>>([panel, button](Ui& u, bool ok) {
    // A new search may have replaced the row while the install ran; the panel's action below must
    // still run then.
    if (u.live(button)) {
      u.set_text(button, ok ? "Added" : "Add");
      // After a success the button stays disabled, which prevents adding the same datapack twice.
      if (!ok) u.set_disable(button, false);
    }
    // Runs after a failed install as well. Both the pointer and the function inside it may be
    // empty.
    if (panel->after_install && *panel->after_install) (*panel->after_install)(u);
  });
  const auto add = [panel, hit, folder, button, progress, installed](Ui& u) {
    if (!folder) return;
    // Disabled before the request goes out, so a second click can't start another install while
    // the versions are being fetched.
    u.set_disable(button, true);
    const std::string game = panel->profile.mc_version.value_or("");
    widgets::background(
        u, [id = hit.project_id, game] { return datapack_versions(id, game); },
        [panel, hit, folder, button, progress, installed, game](Ui& v, Versions versions) {
          // No value covers a failed request as well as a list in which nothing fits; both end in
          // the alert.
          const std::optional<ProjectVersion> newest = versions ? newest_version(*versions) : std::nullopt;
          if (!newest) {
            // The install hasn't started, so its callback won't run and the button has to be
            // enabled here. Its text is still "Add".
            if (v.live(button)) v.set_disable(button, false);
            app::show_alert(v, 4, "No compatible version", std::string("No compatible version"),
                            hit.title + " has no version for Minecraft " + game + ".");
            return;
          }
          // From here on the installed callback settles the button's state.
          install_datapack_version(v, panel->profile, *folder, *newest, progress, installed);
        });
  };
  widgets::set_action(ui, button, std::make_shared<const std::function<void(Ui&)>>(add));
}

// Runs on the worker, as it makes network requests, parses the description and reads the world's
// records. Only a missing project or being offline gives no value.
std::optional<Detail> load_detail(bool offline, const std::string& project_id, const std::string& game_version,
                                  const fs::path& folder) {
  if (offline) return std::nullopt;
  std::optional<Project> project = dori_core::modrinth::get_project(project_id);
  if (!project) return std::nullopt;
  // Takes the raw description out of the project before the project is moved into the detail
  // below; a missing one is parsed as empty text.
  std::vector<project_detail::BodyBlock> body =
      project_detail::parse_body(std::exchange(project->body, std::nullopt).value_or(""));
  Detail detail{std::move(*project), std::move(body),
                datapack_versions(project_id, game_version).value_or(std::vector<ProjectVersion>{}), {}};
  for (const auto& record : dori_core::modpack::read_world_datapacks(folder)) {
    // Records without a version id can't be matched to a listed version and are left out.
    if (record.version_id) detail.installed.push_back(*record.version_id);
  }
  return detail;
}

// The install action of a page opened for a world: the picked version into
// its folder, then the page again with the new installed state.
project_detail::InstallAction install_into_world(const TabPtr& tab, const std::string& project_id,
                                                 const fs::path& folder) {
  // The returned action holds the folder it was made for, so the install goes to the world the
  // page was opened for, whatever is chosen later.
  return std::make_shared<const std::function<void(Ui&, ProjectVersion)>>(
      [tab, project_id, folder](Ui& u, ProjectVersion version) {
        const NodeId progress = u.progress_bar(0);  // never shown: the page's button says "Installing..."
        install_datapack_version(u, tab->profile, folder, version, progress,
                                 std::make_shared<const std::function<void(Ui&, bool)>>(
                                     [tab, project_id, progress](Ui& v, bool) {
                                       // The bar was never placed in the page, so it is destroyed
                                       // by hand. The page is then loaded again after success and
                                       // failure alike, which reads the world's records afresh.
                                       v.destroy(progress);
                                       show_detail(v, tab, project_id);
                                     }));
      });
}

}  // namespace

// Gathers the ids that let show_results mark hits as already added. Records without a project id
// are skipped and repeated ids collapse in the set.
std::set<std::string> recorded_projects(const fs::path& folder) {
  std::set<std::string> out;
  for (auto& record : dori_core::modpack::read_world_datapacks(folder)) {
    if (record.project_id) out.insert(std::move(*record.project_id));
  }
  return out;
}

// An empty query lists the most downloaded datapacks, any other is ranked by relevance. Offline
// and a failed search both give no value, which show_results words as Modrinth being out of reach.
SearchReply search_datapacks(const std::string& query, const std::string& game_version, bool offline) {
  if (offline) return std::nullopt;
  auto found = dori_core::modrinth::search(query, "datapack", std::optional<std::string>(game_version),
                                           query.empty() ? "downloads" : "relevance", 0, kSearchLimit);
  if (!found) return std::nullopt;
  return std::move(found->hits);
}

void show_results(Ui& ui, const AddPanelPtr& panel, std::uint64_t request, Found found) {
  // Replies can arrive out of order. If search 5 is the panel's latest, the reply to search 4 is
  // dropped here instead of replacing newer results.
  if (request != panel->request || !ui.live(panel->results)) return;
  ui.replace_children(panel->results, {});
  if (!found.hits) {
    ui.insert_child(panel->results, Ui::kEnd, theme_line(ui, "Modrinth can't be reached right now."));
    return;
  }
  for (const SearchHit& hit : *found.hits) add_row(ui, panel, hit, found.recorded.contains(hit.project_id));
}

void add_row(Ui& ui, const AddPanelPtr& panel, const SearchHit& hit, bool recorded) {
  const NodeId icon = packs::icon_view(ui, 38, hit.icon_url);
  const NodeId title = classed_label(ui, {"label", "t-strong"}, hit.title);
  // With a minimum of 0 a long title can shrink, so it doesn't push the progress bar and button
  // out of the row.
  ui.set_min_width(title, 0);
  // An author of spaces only counts as missing, which leaves the download count without "by" and
  // the separator dot.
  const bool has_author = !dori::unicode_space::trim(hit.author).empty();
  const NodeId meta = classed_label(ui, {"label", "mod-author"},
                                      (has_author ? "by " + hit.author + "  \u00b7  " : std::string()) +
                                          format_count(hit.downloads));
  ui.set_min_width(meta, 0);
  const NodeId text = ui.vbox({title, meta}, 3);
  ui.set_hgrow(text, kGrowAlways);
  const NodeId progress = ui.progress_bar(0);
  ui.set_pref_width(progress, 70);
  ui.set_visible(progress, false);

  const NodeId button = ui.button("Add");
  ui.set_classes(button, {"button", "glass-button", "button-sm"});
  // Stays empty when the panel has no target world. The row is still listed and can open its
  // details, but its button is disabled.
  std::optional<fs::path> folder;
  if (panel->target_world) {
    folder = datapacks_dir(panel->profile, panel->target_world->folder);
    if (recorded) ui.set_text(button, "Added");
  }
  // The label doubles as state here: the text compared must be the same "Added" that is set just
  // above.
  ui.set_disable(button, !folder || ui.text(button) == "Added");
  // Comes after the folder is settled, because the action keeps its own copy of it.
  wire_add(ui, panel, hit, folder, button, progress);

  const NodeId row = ui.hbox({icon, text, progress, button}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.add_class(row, "friend-row");
  ui.set_tooltip(row, dori_ui::ui::Tooltip::make(hit.description));
  // The action holds the panel and the project id, not the hit, and does nothing when the panel
  // has no detail action.
  selection::on_row_click(ui, row, std::make_shared<const std::function<void(Ui&)>>([panel, id = hit.project_id](Ui& u) {
                            if (panel->open_detail && *panel->open_detail) (*panel->open_detail)(u, id);
                          }));
  ui.insert_child(panel->results, Ui::kEnd, row);
}

void show_detail(Ui& ui, const TabPtr& tab, const std::string& project_id) {
  ++tab->host_generation;
  const std::string game = tab->profile.mc_version.value_or("");
  // Without a chosen world there is no folder to install into or records to read, so the general
  // project page is used; its back action leads to the world picker.
  if (!tab->chosen_world) {
    project_detail::show_with(
        ui, tab->host, project_id, "datapack", game,
        std::make_shared<const std::function<void(Ui&)>>([tab](Ui& u) { world_picker(u, tab); }),
        std::make_shared<const std::function<void(Ui&, ProjectVersion)>>(
            [](Ui& u, const ProjectVersion& version) { no_world_install(u, version); }));
    return;
  }
  ui.replace_children(tab->host, {skeleton::card(ui)});
  // Worked out once, so the data loaded and the later install refer to the same world even if the
  // choice changes meanwhile.
  const fs::path folder = datapacks_dir(tab->profile, tab->chosen_world->folder);
  // The offline state is read while the job is being set up and handed over as a value; the worker
  // doesn't ask for it.
  widgets::background(
      ui,
      [project_id, game, folder, offline = project_detail::offline()] {
        return load_detail(offline, project_id, game, folder);
      },
      [tab, project_id, folder](Ui& u, std::optional<Detail> detail) {
        // The tab may have been closed during the load.
        if (!u.live(tab->host)) return;
        if (!detail) {
          u.replace_children(tab->host, {theme_line(u, "Couldn't load datapack details.")});
          return;
        }
        const NodeId page = project_detail::build_page(
            u, std::make_shared<const std::function<void(Ui&)>>([tab](Ui& v) { refresh_view(v, tab); }),
            detail->project, detail->body, std::move(detail->versions), std::move(detail->installed),
            install_into_world(tab, project_id, folder));
        // Replaces the skeleton in one step, once the page is fully built.
        u.replace_children(tab->host, {page});
      });
}

}  // namespace dori_launcher::screens::instance::datapacks_tab
