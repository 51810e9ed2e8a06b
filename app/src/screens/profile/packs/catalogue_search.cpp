// The add panel's catalogue search: the request on a background task, the
// result rows with Installed or Add, and installing from a row.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/folder_io.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/modrinth/search.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/format_count.hpp"
#include "dori/launcher/screens/profile/install/dialog.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/launcher/screens/profile/packs/add_panel.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/packs/identify.hpp"
#include "dori/launcher/screens/profile/packs/lookups.hpp"
#include "dori/launcher/screens/profile/packs/row_pieces.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/slices.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

namespace fs = std::filesystem;
using dori_core::instance::ContentKind;
using dori_core::modrinth::ProjectVersion;
using dori_core::modrinth::SearchHit;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace on_its_way = social::on_its_way;

// A project's install into the tab's folder from the version's pick to its
// file's end: one at a time, also from a row of a list searched again.
on_its_way::Request install_of(const PackTab& tab, const SearchHit& hit) {
  return {"content install", tab.folder.string() + "\n" + hit.project_id};
}

// A size limit that is the node's preferred size.
using dori_ui::layout::kUsePref;
constexpr std::uint64_t kSearchLimit = 20;
// Result rows built in one frame: about 2 ms of building, which the frame's
// layout and paint of the new rows take about twice again.
constexpr std::chrono::milliseconds kResultSlice{2};

// What a search's work needs, copied off the tab.
struct SearchRequest {
  std::string query;
  std::string project_type;
  std::string game_version;  // empty when the profile has none
  fs::path data_dir;
  std::string profile_id;
  fs::path folder;
  ContentKind kind = ContentKind::Mod;
};

// The names in the game's folder as text, which is opened never through a
// link; none when it can't be opened.
std::vector<std::string> search_folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  if (auto opened = dori_core::folder_io::open_last_step(folder, false)) {
    for (const std::string& name : dori_core::folder_io::names(opened->get())) names.push_back(dori::utf8::lossy(name));
  }
  return names;
}

bool hit_recorded(const SearchHit& hit, const std::vector<dori_core::instance::InstalledAsset>& records) {
  return std::any_of(records.begin(), records.end(), [&](const dori_core::instance::InstalledAsset& record) {
    return record.project_id && *record.project_id == hit.project_id;
  });
}

// Worker thread: the catalogue's hits, each with its installed mark.
SearchReply search_catalogue(const SearchRequest& request) {
  const bool blank = dori::unicode_space::trim(request.query).empty();
  std::optional<std::string> game;
  if (!request.game_version.empty()) game = request.game_version;
  auto found = dori_core::modrinth::search(request.query, request.project_type, game,
                                           blank ? "downloads" : "relevance", 0, kSearchLimit);
  if (!found) return std::nullopt;
  const auto records = dori_core::instance::read_installed_assets(request.data_dir, request.profile_id, request.kind);
  std::vector<std::string> names;
  if (request.kind == ContentKind::Mod) names = search_folder_names(request.folder);
  std::vector<ResultHit> out;
  out.reserve(found->hits.size());
  for (SearchHit& hit : found->hits) {
    const bool recorded = hit_recorded(hit, records);
    std::vector<std::string> named = recorded ? std::vector<std::string>{} : hit_file_names(hit, request.kind, names);
    const bool installed = recorded || !named.empty();
    out.push_back(ResultHit{std::move(hit), installed, std::move(named)});
  }
  return out;
}

using widgets::classed_label;

void search_ellipsis(Ui& ui, NodeId label) {
  ui.set_min_width(label, 0);
  if (dori_ui::node::Node* n = ui.node(label)) n->style.edit().text_overrun = dori_ui::text::OverrunStyle::Ellipsis;
}

// A one-line message in the results box, in the theme's text colour.
void search_message(Ui& ui, NodeId results, std::string_view text) {
  const NodeId label = classed_label(ui, {"label"}, text);
  const dori_canvas::color::Color c = text_color();
  ui.set_text_fill(label, dori_ui::color::Color{c.red, c.green, c.blue, c.opacity});
  ui.insert_child(results, Ui::kEnd, label);
}

NodeId search_result_row(Ui& ui, const PackTabPtr& tab, const ResultHit& result) {
  const SearchHit& hit = result.hit;
  const NodeId icon = icon_view(ui, 38, hit.icon_url);

  const NodeId title = classed_label(ui, {"label", "t-strong"}, hit.title);
  search_ellipsis(ui, title);
  const NodeId title_line = ui.hbox({title}, 8);
  ui.set_min_width(title_line, 0);
  if (const auto badge = builtin_badge(ui, hit.slug, hit.title)) {
    ui.set_min_width(*badge, kUsePref);
    ui.insert_child(title_line, Ui::kEnd, *badge);
  }

  const bool has_author = !dori::unicode_space::trim(hit.author).empty();
  const NodeId author = classed_label(ui, {"label", "mod-author"}, has_author ? "by " + hit.author : "");
  search_ellipsis(ui, author);
  const NodeId downloads = classed_label(ui, {"label", "mod-downloads"}, format_count(hit.downloads));
  ui.set_min_width(downloads, kUsePref);
  const NodeId dot = classed_label(ui, {"label", "mod-downloads"}, "·");
  const NodeId meta = ui.hbox({author, dot, downloads}, 6);

  ui.set_tooltip(title_line, dori_ui::ui::Tooltip::make(hit.description));
  const NodeId description = classed_label(ui, {"label", "mod-card-text"}, hit.description);
  search_ellipsis(ui, description);

  const NodeId column = ui.vbox({title_line, meta, description}, 2);
  ui.set_min_width(column, 0);
  ui.set_hgrow(column, kGrowAlways);

  const NodeId progress = ui.progress_bar(0.0);
  ui.set_pref_width(progress, 80);
  ui.set_visible(progress, false);

  const NodeId button = ui.button(result.installed ? "Installed" : "Add");
  if (!result.installed) ui.add_class(button, "glass-button");
  ui.add_class(button, "button-sm");
  ui.set_min_width(button, 76);
  if (result.installed) {
    ui.set_disable(button, true);
  } else {
    wire_install(ui, tab, hit, button, progress);
    if (on_its_way::pending(ui, install_of(*tab, hit))) ui.set_disable(button, true);
  }

  const NodeId row = ui.hbox({icon, column, progress, button}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.add_class(row, "friend-row");
  // A click on the row opens the project; the button's own click does not.
  selection::on_row_click(ui, row, std::make_shared<const std::function<void(Ui&)>>([tab, id = hit.project_id](Ui& u) {
                            open_project_page(u, tab, id);
                          }));
  return row;
}

// The versions of a project, or why they couldn't be loaded.
struct LoadedVersions {
  std::vector<ProjectVersion> versions;
  std::optional<std::string> failure;
};

void versions_loaded(Ui& ui, const PackTabPtr& tab, const SearchHit& hit, NodeId button, NodeId progress,
                     LoadedVersions loaded) {
  const auto enable = [&] {
    const dori_ui::node::Node* n = ui.node(button);
    if (n && n->disabled) ui.set_disable(button, false);
  };
  if (loaded.failure) {
    enable();
    app::show_alert(ui, 4, "Couldn't load versions", std::string("Couldn't load versions"), *loaded.failure);
    return;
  }
  if (loaded.versions.empty()) {
    enable();
    const std::string suffix = tab->kind == ContentKind::Mod
                                   ? " for Minecraft " + tab->profile.mc_version.value_or("") + " on Fabric."
                                   : std::string(" at all.");
    app::show_alert(ui, 4, "No compatible version", std::string("No compatible version"),
                    hit.title + " has no version published" + suffix);
    return;
  }
  const on_its_way::Request install = install_of(*tab, hit);
  const UiAction on_done = std::make_shared<const std::function<void(Ui&)>>([tab, button, install](Ui& u) {
    on_its_way::end(u, install);
    if (u.live(button)) {
      u.set_text(button, "Added");
      u.set_disable(button, true);
    }
    refresh_tab_list(u, tab);
  });
  install::open_dialog(ui, tab->overlay, tab->profile, hit.title, std::move(loaded.versions), std::nullopt,
                       std::nullopt, [tab, progress, on_done, install](Ui& u, const install::Picked& picked) {
                         if (!on_its_way::begin(u, install)) return;
                         install::install_with_dependencies(u, tab->profile, tab->kind, tab->folder, picked,
                                                            std::nullopt, progress, on_done);
                       });
}

}  // namespace

bool hit_installed(const SearchHit& hit, ContentKind kind, const std::vector<dori_core::instance::InstalledAsset>& records,
                   const std::vector<std::string>& folder_names) {
  return hit_recorded(hit, records) || !hit_file_names(hit, kind, folder_names).empty();
}

std::vector<std::string> hit_file_names(const SearchHit& hit, ContentKind kind,
                                        const std::vector<std::string>& folder_names) {
  std::vector<std::string> named;
  if (kind != ContentKind::Mod || hit.slug.empty()) return named;
  const std::string slug = dori_core::unicode_case::lower(hit.slug);
  for (const std::string& name : folder_names) {
    const std::string lower = dori_core::unicode_case::lower(name);
    if (lower.ends_with(".jar") && lower.starts_with(slug)) named.push_back(name);
  }
  return named;
}

void run_search(Ui& ui, const CatalogueSearchPtr& search, const std::string& query) {
  const std::uint64_t generation = ++search->generation;
  ui.replace_children(search->results, {skeleton::list(ui, 4)});
  const PackTab& tab = *search->tab;
  SearchRequest request{query,
                        std::string(project_type(tab.kind)),
                        tab.profile.mc_version.value_or(""),
                        app::data_root(),
                        tab.profile.id.value_or(""),
                        tab.folder,
                        tab.kind};
  widgets::background(
      ui, [request = std::move(request)] { return search_catalogue(request); },
      [search, generation](Ui& u, SearchReply reply) { show_results(u, search, std::move(reply), generation); });
}

void show_results(Ui& ui, const CatalogueSearchPtr& search, SearchReply reply, std::uint64_t generation) {
  if (generation != search->generation || !ui.live(search->results)) return;
  ui.replace_children(search->results, {});
  if (!reply) {
    search_message(ui, search->results, "Modrinth can't be reached right now.");
    return;
  }
  if (reply->empty()) {
    search_message(ui, search->results, "Nothing found.");
    return;
  }
  // A file a hit holds by its name is that project's, not "not on
  // Modrinth": its row and card say so from now on.
  bool claimed = false;
  for (const ResultHit& result : *reply) {
    for (const std::string& name : result.named) claimed = search->tab->claimed->insert(name).second || claimed;
  }
  if (claimed) refresh_tab_list(ui, search->tab);
  // The rows over frames in slices of time; a newer search drops the rest.
  auto hits = std::make_shared<const std::vector<ResultHit>>(std::move(*reply));
  auto slices = std::make_shared<widgets::Slices>();
  for (std::size_t i = 0; i < hits->size(); ++i) {
    slices->steps.push_back([search, hits, i](Ui& u) {
      u.insert_child(search->results, Ui::kEnd, search_result_row(u, search->tab, (*hits)[i]));
    });
  }
  slices->slice = kResultSlice;
  slices->current = [search, generation](Ui& u) { return generation == search->generation && u.live(search->results); };
  slices->name = "dori_launcher::packs::result_rows";
  widgets::run_in_slices(ui, std::move(slices));
}

void wire_install(Ui& ui, const PackTabPtr& tab, const SearchHit& hit, NodeId button, NodeId progress) {
  widgets::set_action(ui, button, std::make_shared<const std::function<void(Ui&)>>([tab, hit, button, progress](Ui& u) {
    if (on_its_way::pending(u, install_of(*tab, hit))) return;
    u.set_disable(button, true);
    widgets::background(
        u,
        [id = hit.project_id, game = tab->profile.mc_version, type = std::string(project_type(tab->kind))] {
          auto versions = dori_core::modrinth::project_versions(id, game, type, "fabric");
          if (!versions) return LoadedVersions{{}, versions.error().text()};
          return LoadedVersions{std::move(*versions), std::nullopt};
        },
        [tab, hit, button, progress](Ui& v, LoadedVersions loaded) {
          versions_loaded(v, tab, hit, button, progress, std::move(loaded));
        });
  }));
}

}  // namespace dori_launcher::screens::instance::packs
