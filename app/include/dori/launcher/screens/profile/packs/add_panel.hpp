#pragma once
// The body of the Mods, Resource packs and Shaders tabs: the installed list
// beside the catalogue search and drop zone. UI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/modrinth/search.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::packs {

// The tab body (an HBox carrying "dori.ownGlass").
dori_ui::node::NodeId add_panel(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                                dori_core::instance::ContentKind kind, dori_ui::node::NodeId overlay);

// Shows the installed list in the tab's body host, building it the first
// time and refreshing it after that. It comes in with the tab around it,
// without an entrance of its own.
void show_installed(dori_ui::ui::Ui& ui, const PackTabPtr& tab);

// The panel's search: only the search holding the current generation may
// show its results.
struct CatalogueSearch {
  std::uint64_t generation = 0;
  PackTabPtr tab;
  UiAction refresh;  // refreshes the tab's installed list
  dori_ui::node::NodeId results;
};
using CatalogueSearchPtr = std::shared_ptr<CatalogueSearch>;

// A catalogue hit and whether the profile has it already.
struct ResultHit {
  dori_core::modrinth::SearchHit hit;
  bool installed = false;
  // The folder's files that make it installed by their names alone.
  std::vector<std::string> named;
};
// None when the catalogue couldn't be asked.
using SearchReply = std::optional<std::vector<ResultHit>>;

// Whether the profile has the hit: a record of its project, or for mods a
// ".jar" in the folder whose lower-cased name begins with its (non-empty)
// lower-cased slug.
bool hit_installed(const dori_core::modrinth::SearchHit& hit, dori_core::instance::ContentKind kind,
                   const std::vector<dori_core::instance::InstalledAsset>& records,
                   const std::vector<std::string>& folder_names);
// The folder's files that hold a hit by name: for mods each ".jar" whose
// lower-cased name begins with its (non-empty) lower-cased slug.
std::vector<std::string> hit_file_names(const dori_core::modrinth::SearchHit& hit,
                                        dori_core::instance::ContentKind kind,
                                        const std::vector<std::string>& folder_names);

// Starts one catalogue search (skeleton rows until it answers).
void run_search(dori_ui::ui::Ui& ui, const CatalogueSearchPtr& search, const std::string& query);
// A search's completion: dropped unless `generation` is still current.
void show_results(dori_ui::ui::Ui& ui, const CatalogueSearchPtr& search, SearchReply reply,
                  std::uint64_t generation);

// The Add button's click: loads the versions, opens the install dialog and
// installs the choice with the row's progress bar.
void wire_install(dori_ui::ui::Ui& ui, const PackTabPtr& tab, const dori_core::modrinth::SearchHit& hit,
                  dori_ui::node::NodeId button, dori_ui::node::NodeId progress);

// Shows the catalogue page of the project in the body host over the hidden
// installed list; its Back brings the list back refreshed.
void open_project_page(dori_ui::ui::Ui& ui, const PackTabPtr& tab, const std::string& project_id);

}  // namespace dori_launcher::screens::instance::packs
