#pragma once
// The Modpacks tab of a profile's page: the modpacks the profile has, the
// catalogue's modpacks for its game version (five sort orders, 30 a page),
// a pack's project page inside the tab, and adding a pack from the
// catalogue or a .mrpack file after checks of its game version and download
// hosts. UI thread, but for the work handed to workers.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/modpack/modpack.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/core/modrinth/search.hpp"
#include "dori/result.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::event {
struct InputEvent;
}
namespace dori_core {
struct Env;
}

namespace dori_launcher::screens::instance::modpacks_tab {

namespace fs = std::filesystem;
using dori_ui::node::NodeId;

// The tab's context, shared by every view built in its host.
struct ModpacksTab {
  dori_core::instance::Instance profile;
  NodeId host;  // the view is its only child (and a project page over it)
  NodeId page;  // the page's overlay layer: the dialogs' host
};
using TabPtr = std::shared_ptr<ModpacksTab>;

struct SortOrder {
  std::string_view text;
  std::string_view key;  // the catalogue's sort key
};
inline constexpr std::array<SortOrder, 5> kSorts = {{{"Most downloaded", "downloads"},
                                                     {"Relevance", "relevance"},
                                                     {"Most followed", "follows"},
                                                     {"Newest", "newest"},
                                                     {"Recently updated", "updated"}}};
inline constexpr std::uint64_t kPageSize = 30;

// One built view's search: only the request started at the current
// `generation` and `shown` may show its page.
struct SearchState {
  std::uint64_t generation = 0;
  std::uint64_t shown = 0;  // results in the grid: the next page's offset
  std::size_t sort = 0;
  std::optional<NodeId> grid;
  NodeId search;
  NodeId sort_button;
  NodeId results;
  NodeId load_more;
};
using SearchPtr = std::shared_ptr<SearchState>;

using SearchReply = dori::Result<dori_core::modrinth::SearchResults>;

// The tab's frame for the profile: the host, filled by browse_view, taking
// a dropped .mrpack file.
NodeId build(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, NodeId overlay);
// Builds the view into the host and starts the first search.
void browse_view(dori_ui::ui::Ui& ui, const TabPtr& tab);
// A new search from the first page.
void restart_search(dori_ui::ui::Ui& ui, const TabPtr& tab, const SearchPtr& search);
// The page at offset `shown` with the current query and sort.
void load_page(dori_ui::ui::Ui& ui, const TabPtr& tab, const SearchPtr& search);
// The search's completion for the request started at `generation` and
// `shown`.
void show_page(dori_ui::ui::Ui& ui, const TabPtr& tab, const SearchPtr& search, std::uint64_t generation,
               std::uint64_t shown, SearchReply reply);
void pick_sort(dori_ui::ui::Ui& ui, const TabPtr& tab, const SearchPtr& search, std::size_t index);
NodeId no_results_label(dori_ui::ui::Ui& ui);
// The profile's modpacks: dori-modpacks.json's names, the applied pack's
// title first when they lack it.
std::vector<std::string> profile_modpacks(const dori_core::instance::Instance& profile);
// The same for the profile's folder. Blocks: worker threads.
std::vector<std::string> profile_modpacks(const std::filesystem::path& profile_dir);

// ---- Cards ---------------------------------------------------------------

NodeId card(dori_ui::ui::Ui& ui, const dori_core::modrinth::SearchHit& hit, const TabPtr& tab);
// "Add": the pack's versions for the profile's game version on Fabric, then
// the install dialog.
void open_versions(dori_ui::ui::Ui& ui, const dori_core::modrinth::SearchHit& hit, const TabPtr& tab, NodeId button);
void versions_loaded(dori_ui::ui::Ui& ui, const std::string& title, const TabPtr& tab, NodeId button,
                     dori::Result<std::vector<dori_core::modrinth::ProjectVersion>> versions);
// The card's click: the pack's project page over the hidden view.
void open_project(dori_ui::ui::Ui& ui, const dori_core::modrinth::SearchHit& hit, const TabPtr& tab);
void close_project(dori_ui::ui::Ui& ui, const TabPtr& tab, NodeId holder);
void install_from_project(dori_ui::ui::Ui& ui, const TabPtr& tab, const std::string& title,
                          const dori_core::modrinth::ProjectVersion& version);

// ---- Adding ----------------------------------------------------------------

// A catalogue version or a local .mrpack file.
using Source = std::variant<dori_core::modrinth::ProjectVersion, fs::path>;

struct Added {
  std::string name;
  std::size_t installed = 0;
  std::size_t already = 0;
};
using AddResult = dori::Result<Added>;
// Called with the fraction done, from the add's worker.
using AddProgress = std::function<void(double)>;

void choose_mrpack(dori_ui::ui::Ui& ui, const TabPtr& tab);
// A catalogue version's pack file (the primary, else the first) fetched
// into {data}/cache/mrpacks under its plain name, checked against its SHA-1;
// a cached file of that size and digest is kept. Its path. Blocks.
dori::Result<fs::path> fetch_pack(const dori_core::Env& env, const dori_core::modrinth::ProjectVersion& version);
void mrpack_chosen(dori_ui::ui::Ui& ui, const TabPtr& tab, const std::vector<std::string>& paths);
// The drop handler: the first path ending in ".mrpack" (any case) is added.
void accept_dropped_mrpack(dori_ui::ui::Ui& ui, const TabPtr& tab, dori_ui::event::InputEvent& event);
// Reads the pack on a worker, then adds it, or first asks when a check
// raised doubts.
void add_from_file(dori_ui::ui::Ui& ui, const TabPtr& tab, const fs::path& path);
// The pack's download hosts that are not the four the format permits.
std::vector<std::string> unusual_hosts(const std::vector<dori_core::modpack::MrpackFile>& files);
// The doubts about a pack for a profile of that game version, in order.
std::vector<std::string> warnings(const dori_core::modpack::MrpackIndex& index, const std::string& game_version);
// The name a pack is shown and recorded under.
std::string display_name(const dori_core::modpack::MrpackIndex& index, const fs::path& path);
// Shows the adding view and starts the add.
void add_pack(dori_ui::ui::Ui& ui, const TabPtr& tab, const std::string& name, const Source& source);
// The add's work (worker thread): the pack installed into the profile, its
// name then recorded in dori-modpacks.json.
AddResult add_task(const dori_core::Env& env, const std::string& profile_id, const std::string& name,
                   const Source& source, const AddProgress& progress);
void add_pack_done(dori_ui::ui::Ui& ui, const TabPtr& tab, AddResult result);
// "{name}: added {n}" with ", {m} you already had" when there were such.
std::string added_text(const Added& added);

}  // namespace dori_launcher::screens::instance::modpacks_tab
