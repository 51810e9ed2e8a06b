// The installed list's fill: the folder's files in their kept order (listed
// on a worker), the count, the records, and the entries built a slice of
// about 1 ms (24 at most) per frame, the first one at once, those out of
// sight once the page above the list stands; the search shows the entries
// it matches and hides the others.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/modrinth/search.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/screens/profile/fit_tiles.hpp"
#include "dori/launcher/screens/profile/folder_watch.hpp"
#include "dori/launcher/screens/profile/packs/identify.hpp"
#include "dori/launcher/screens/profile/packs/installed_view.hpp"
#include "dori/launcher/screens/profile/packs/row_pieces.hpp"
#include "dori/launcher/screens/profile/packs/rows.hpp"
#include "dori/launcher/screens/profile/packs/server_rules.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/slices.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::packs {

namespace {

namespace fs = std::filesystem;
using dori_core::instance::InstalledAsset;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Laying new rows out, painting them and filling in their jars' names and
// icons a frame later cost about four times their building (slices of 2 ms
// made frames of 10 ms on two quiet cores, 17-20 ms beside a loaded
// machine): a slice of 1 ms of building leaves room for the rest.
constexpr std::chrono::milliseconds kFillSlice{1};
constexpr double kMinTileWidth = 286;

// One entry's build step, or the fill's completion; run once.
using FillBuilder = widgets::SliceStep;

// The fill a list shows now, kept on the list node itself.
struct ListFill {
  std::uint64_t generation = 0;
};

// FILL_GENERATION: gives every fill its own number.
std::uint64_t next_fill_generation() {
  thread_local std::uint64_t counter = 0;
  return ++counter;
}

struct FillFile {
  fs::path path;
  std::string name;
  std::string base;  // the name without ".disabled"
  bool disabled = false;
  std::optional<FileFacts> facts;  // read with the listing
};

FillFile fill_file(fs::path path) {
  FillFile f;
  f.name = dori::utf8::lossy(path.filename().string());
  f.path = std::move(path);
  constexpr std::string_view suffix = dori_core::mods::kDisabledSuffix;
  f.disabled = f.name.size() >= suffix.size() && f.name.ends_with(suffix);
  f.base = f.disabled ? f.name.substr(0, f.name.size() - suffix.size()) : f.name;
  return f;
}

// Shown files first in their last places, then enabled before disabled,
// then by lower-cased name.
void sort_files(std::vector<FillFile>& files, const std::vector<std::string>& order) {
  std::unordered_map<std::string_view, std::size_t> place;
  for (std::size_t i = 0; i < order.size(); ++i) place.try_emplace(order[i], i);
  struct Keyed {
    std::size_t place;
    bool disabled;
    std::string lower;
    FillFile file;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(files.size());
  for (FillFile& f : files) {
    const auto it = place.find(f.base);
    const std::size_t at = it == place.end() ? order.size() : it->second;
    std::string lower = dori_core::unicode_case::lower(f.base);
    keyed.push_back({at, f.disabled, std::move(lower), std::move(f)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return std::tie(a.place, a.disabled, a.lower) < std::tie(b.place, b.disabled, b.lower);
  });
  files.clear();
  for (Keyed& k : keyed) files.push_back(std::move(k.file));
}

NodeId fill_label(Ui& ui, NodeId list, const std::string& text) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label"}, text);
  ui.insert_child(list, Ui::kEnd, label);
  return label;
}

// The entries in slices of about 1 ms of building, and no more than a
// first screen's worth a frame: the frame lays out and paints them after
// the slice. The first slice runs now, its time counted from `begun` (the
// old entries taken away in it); a newer fill of the list drops the rest.
void fill_in_slices(Ui& ui, std::deque<FillBuilder> builders, NodeId list, std::uint64_t generation,
                    dori::clock::SteadyTime begun) {
  auto slices = std::make_shared<widgets::Slices>();
  slices->steps = std::move(builders);
  slices->slice = kFillSlice;
  slices->begun = begun;
  slices->most = kFirstRows;
  slices->current = [list, generation](Ui& u) { return u.live(list) && fill_generation(u, list) == generation; };
  slices->name = "add_rows_in_batches::step";
  slices->hold = [list](Ui& u) { return widgets::rows_out_of_sight_while_entering(u, list); };
  widgets::run_in_slices(ui, std::move(slices));
}

// After the last entry: the selection keeps only keys still shown, and the
// cards waiting for statistics get them.
void complete_fill(Ui& ui, const selection::SelectionPtr& selection) {
  if (selection) selection::prune(selection, ui);
  auto waiting = std::exchange(pending_stats(), {});
  if (!waiting.empty()) fetch_stats(ui, std::move(waiting));
}

// Hands the unrecorded files to identification, each once per tab; the
// launcher's own client mod and the Fabric API are never looked up.
void hand_to_identification(Ui& ui, const PackTabPtr& tab, const std::vector<fs::path>& unknown,
                            const fs::path& data_dir) {
  std::vector<fs::path> paths;
  for (const fs::path& path : unknown) {
    const FillFile f = fill_file(path);
    if (dori_core::mods::is_launcher_jar_name(f.base)) continue;
    if (tab->identifying->insert(f.name).second) paths.push_back(path);
  }
  if (!paths.empty()) auto_identify(ui, tab, std::move(paths), data_dir);
}

// Home and the launch bar show the App's count of the profile's mods: a
// listing that counts another (a mod added, deleted or put in another's
// place) has the App read its Play data again.
void follow_mod_count(Ui& ui, const std::string& profile_id, std::size_t counted) {
  const app::AppPtr app = app::app();
  const std::shared_ptr<const app::PlayData> data = app->play_data();
  const auto facts = data->facts.find(profile_id);
  if (facts != data->facts.end() && facts->second.mods == counted) return;
  app->refresh_play_data(ui);
}

}  // namespace

std::uint64_t fill_generation(const Ui& ui, NodeId list) {
  const auto fill = ui.data_of<ListFill>(list);
  return fill ? fill->generation : 0;
}

namespace {

// The list's entries, kept on the list node: made on first use.
std::shared_ptr<ListEntries> list_entries(Ui& ui, NodeId list) {
  if (auto entries = ui.data_of<ListEntries>(list)) return entries;
  auto entries = std::make_shared<ListEntries>();
  ui.set_data(list, entries);
  return entries;
}

std::string search_query(const std::string& search) {
  return dori_core::unicode_case::lower(dori::unicode_space::trim(search));
}

}  // namespace

void filter_rows(Ui& ui, NodeId list, const std::string& search, const UiAction& after) {
  const std::shared_ptr<ListEntries> entries = list_entries(ui, list);
  entries->query = search_query(search);
  const std::uint64_t generation = ++entries->generation;
  // Only the entries whose state changes, in list order; a shown one is laid
  // out again, so a frame takes a first screen's worth at the most.
  std::deque<FillBuilder> steps;
  for (const ListEntries::Entry& entry : entries->entries) {
    const dori_ui::node::Node* n = ui.node(entry.root);
    const bool shown = entries->matches(entry.text);
    if (!n || n->visible == shown) continue;
    steps.push_back([root = entry.root, shown](Ui& u) { u.set_visible(root, shown); });
  }
  auto slices = std::make_shared<widgets::Slices>();
  if (after) slices->after = [after](Ui& u) { (*after)(u); };
  slices->steps = std::move(steps);
  slices->slice = kFillSlice;
  slices->most = kFirstRows;
  slices->current = [list, entries, generation](Ui& u) { return u.live(list) && entries->generation == generation; };
  slices->name = "filter_rows::step";
  widgets::run_in_slices(ui, std::move(slices));
}

bool shows_entries(const Ui& ui, NodeId list) {
  const auto entries = ui.data_of<ListEntries>(list);
  if (!entries || entries->entries.empty()) return !ui.children(list).empty();
  return std::any_of(entries->entries.begin(), entries->entries.end(), [&](const ListEntries::Entry& entry) {
    const dori_ui::node::Node* n = ui.node(entry.root);
    return n && n->visible;
  });
}

namespace {

// Frees the old entries of a list, a first screen's worth per frame: freeing
// a long list at once would stall the frame that shows the new one.
struct Disposal {
  std::vector<NodeId> rows;
  std::size_t next = 0;
};

void dispose_step(Ui& ui, const std::shared_ptr<Disposal>& d) {
  for (std::size_t i = 0; i < kFirstRows && d->next < d->rows.size(); ++i) {
    const NodeId row = d->rows[d->next++];
    const dori_ui::node::Node* n = ui.node(row);
    if (n && !n->parent) ui.destroy(row);  // unless put back meanwhile
  }
  if (d->next == d->rows.size()) return;
  ui.post_task([d](Ui& u) { dispose_step(u, d); }, "dispose_in_slices");
  ui.wake();
}

void dispose_in_slices(Ui& ui, std::vector<NodeId> old) {
  if (old.empty()) return;
  auto d = std::make_shared<Disposal>(Disposal{std::move(old), 0});
  ui.post_task([d](Ui& u) { dispose_step(u, d); }, "dispose_in_slices");
  ui.wake();
}

// What a fill reads of the disk, on a worker: the folder's regular files in
// their order, its stamp and the profile's records by file name.
struct FillListing {
  std::optional<std::string> error;  // the folder could not be listed
  std::vector<FillFile> files;
  std::uint64_t stamp = 0;
  std::unordered_map<std::string, InstalledAsset> records;
  // The server profiles forbidding each recorded file, by its path.
  std::map<fs::path, std::vector<std::string>> forbidden;
  bool grid = false;  // the stored list/grid choice
};

FillListing list_folder(const fs::path& folder, const std::vector<std::string>& order, const fs::path& data_dir,
                        const std::string& profile_id, dori_core::instance::ContentKind kind,
                        const ServerRuleSource& rules) {
  FillListing listing;
  listing.grid = grid_view_chosen(data_dir);
  // The game's folder: opened once and never through a link; its regular
  // files are the rows, their facts from the status the listing took.
  auto opened = dori_core::folder_io::open_last_step(folder, true);
  if (!opened) {
    listing.error = opened.error().text();
    return listing;
  }
  for (const std::string& name : dori_core::folder_io::names(opened->get())) {
    const std::optional<struct stat> st = dori_core::folder_io::stat_at(opened->get(), name, false);
    if (!st || !S_ISREG(st->st_mode)) continue;
    listing.files.push_back(fill_file(folder / name));
    listing.files.back().facts = file_facts(*st);
  }
  sort_files(listing.files, order);
  listing.stamp = folder_stamp(folder);
  if (listing.files.empty()) return listing;
  for (InstalledAsset& r : dori_core::instance::read_installed_assets(data_dir, profile_id, kind)) {
    if (r.filename) listing.records.insert_or_assign(*r.filename, std::move(r));
  }
  std::vector<std::pair<fs::path, const InstalledAsset*>> recorded;
  for (const FillFile& f : listing.files) {
    if (const auto record = listing.records.find(f.base); record != listing.records.end()) {
      recorded.emplace_back(f.path, &record->second);
    }
  }
  listing.forbidden = forbidden_files(kind, data_dir, rules, recorded);
  return listing;
}

// The rows of a listing: the count, the entries (a slice now, the rest in
// slices over the next frames) and the identification of unrecorded files.
void build_rows(Ui& ui, const PackTabPtr& tab, NodeId list, const ListRefresh& refresh, const PendingUpdatesPtr& pending,
                NodeId count_label, const selection::SelectionPtr& selection, std::uint64_t generation,
                const ViewShown& view_shown, FillListing listing) {
  if (!ui.live(list) || fill_generation(ui, list) != generation) return;
  if (view_shown) view_shown(ui, listing.grid);
  const dori::clock::SteadyTime begun = dori::clock::steady_now();
  const fs::path data_dir = app::app()->env().data_dir;
  dispose_in_slices(ui, ui.children(list));
  const std::shared_ptr<ListEntries> entries = list_entries(ui, list);
  entries->entries.clear();
  ++entries->generation;  // a keystroke's pending changes were for the old entries
  ui.set_children(list, {});
  if (selection) selection->rows.clear();
  if (listing.error) {
    const dori_canvas::color::Color text = text_color();
    ui.set_text_fill(fill_label(ui, list, "Couldn't read folder: " + *listing.error),
                     dori_ui::color::Color{text.red, text.green, text.blue, text.opacity});
    return;
  }
  const std::vector<FillFile>& files = listing.files;
  pending->order.clear();
  for (const FillFile& f : files) pending->order.push_back(f.base);

  const fs::path& folder = tab->folder;
  const std::string_view kind = content_kind_name(tab->kind);
  // In the Mods tab the player's mods, as on Home: jars, switched on or
  // off, not the launcher's own.
  const auto counted = tab->kind == dori_core::instance::ContentKind::Mod
                           ? static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const FillFile& f) {
                               return dori_core::mods::is_player_mod_name(f.name);
                             }))
                           : files.size();
  ui.set_text(count_label, std::to_string(counted) + " " + selection::noun(kind, counted));
  if (tab->kind == dori_core::instance::ContentKind::Mod) follow_mod_count(ui, tab->profile.id.value_or(""), counted);
  folder_stamps()[folder].stamp = listing.stamp;
  if (const auto counter = folder_counters().find(folder); counter != folder_counters().end()) {
    if (const UiAction recount = counter->second) (*recount)(ui);
  }
  if (files.empty()) {
    const NodeId empty = fill_label(ui, list,
                                    "Nothing installed yet. Click \"Add\" to browse Modrinth, or \"Import file\" for a "
                                    "file you downloaded.");
    ui.add_class(empty, "empty-state");
    ui.set_wrap_text(empty, true);
    return;
  }

  const std::unordered_map<std::string, InstalledAsset>& records = listing.records;

  // Every file gets its entry, the search's own shown; a keystroke later
  // only shows or hides them.
  RowPlace place{list, listing.grid, NodeId{}, selection, entries, {}};
  if (place.grid) {
    place.grid_box = tile_grid(ui, list, kMinTileWidth);
    ui.insert_child(list, Ui::kEnd, place.grid_box);
  }

  std::deque<FillBuilder> builders;
  std::vector<fs::path> unknown;
  for (const FillFile& f : files) {
    const auto record = records.find(f.base);
    const bool known = record != records.end();
    if (!known) unknown.push_back(f.path);
    RowPlace entry = place;
    entry.text = dori_core::unicode_case::lower(known ? record->second.title.value_or("") + " " + f.name : f.name);
    if (known) {
      const auto forbidden = listing.forbidden.find(f.path);
      builders.push_back(
          [tab, entry = std::move(entry), path = f.path, facts = f.facts, disabled = f.disabled,
           asset = record->second, refresh, pending,
           on = forbidden == listing.forbidden.end() ? std::vector<std::string>{} : forbidden->second](Ui& u) {
            add_asset_row(u, tab, entry, path, facts, disabled, asset, refresh, pending, on);
          });
    } else {
      builders.push_back([tab, entry = std::move(entry), path = f.path, facts = f.facts, disabled = f.disabled,
                          refresh](Ui& u) { unknown_row(u, tab, entry, path, facts, disabled, refresh); });
    }
  }
  builders.push_back([selection](Ui& u) { complete_fill(u, selection); });

  fill_in_slices(ui, std::move(builders), list, generation, begun);
  hand_to_identification(ui, tab, unknown, data_dir);
}

}  // namespace

void add_rows_in_batches(Ui& ui, const PackTabPtr& tab, NodeId list, const ListRefresh& refresh,
                         const std::string& search, const PendingUpdatesPtr& pending, NodeId count_label,
                         const selection::SelectionPtr& selection, ViewShown view_shown) {
  // Every fill, also one that ends before its entries, stops the list's
  // older fills and slices: they would add entries of files no longer
  // listed. The shown rows stay until the folder's listing is back.
  const std::uint64_t generation = next_fill_generation();
  ui.set_data(list, std::make_shared<ListFill>(ListFill{generation}));
  list_entries(ui, list)->query = search_query(search);
  widgets::background(
      ui,
      [folder = tab->folder, order = pending->order, data_dir = app::app()->env().data_dir,
       profile_id = tab->profile.id.value_or(""), kind = tab->kind,
       rules = listing_rule_source(app::app()->env())] {
        return list_folder(folder, order, data_dir, profile_id, kind, rules);
      },
      [tab, list, refresh, pending, count_label, selection, generation,
       view_shown = std::move(view_shown)](Ui& u, FillListing listing) {
        build_rows(u, tab, list, refresh, pending, count_label, selection, generation, view_shown,
                   std::move(listing));
      });
}

void fetch_stats(Ui& ui, std::vector<std::pair<std::string, NodeId>> waiting) {
  std::vector<std::string> ids;
  for (const auto& [id, line] : waiting) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  widgets::background(
      ui,
      [ids = std::move(ids)] {
        auto projects = dori_core::modrinth::get_projects(ids);
        return projects ? std::move(*projects) : std::vector<dori_core::modrinth::Project>{};
      },
      [waiting = std::move(waiting)](Ui& u, std::vector<dori_core::modrinth::Project> projects) {
        auto& cache = stats_cache();
        for (const auto& p : projects) cache.insert_or_assign(p.id, ProjectStats{p.downloads, p.followers});
        for (const auto& [id, line] : waiting) {
          const auto found = cache.find(id);
          if (!u.live(line) || found == cache.end()) continue;
          u.insert_child(line, 0, stat_label(u, "download", found->second.downloads));
          u.insert_child(line, 1, stat_label(u, "heart", found->second.followers));
        }
      });
}

}  // namespace dori_launcher::screens::instance::packs
