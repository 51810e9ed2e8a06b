// The detail's mod chips: names from the jars at once, then icons and
// titles from the catalogue, looked up by the files' SHA-1.

#include <map>
#include <set>

#include "detail.hpp"
#include "dori/core/data/devovu/install.hpp"
#include "dori/core/data/devovu/jar_meta.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/modrinth/search.hpp"
#include "dori/launcher/screens/client_import/mod_lookup.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::client_import {

using dori_ui::ui::Ui;
namespace fs = std::filesystem;

// Reads every jar, so it belongs on a background task. The name in the Fabric metadata comes
// first; the file name stands in when that metadata is missing, is not an object or has no usable
// name.
std::vector<ModInfo> read_mods(const fs::path& data_dir, const fs::path& mods_dir) {
  std::vector<ModInfo> out;
  for (const fs::path& jar : dori_core::data::devovu::mod_files(data_dir, mods_dir)) {
    ModInfo mod{jar, {}};
    if (const auto meta = dori_core::modinfo::read_fabric_mod_value(jar); meta && meta->is_object()) {
      if (const auto it = meta->find("name"); it != meta->end()) {
        if (auto text = dori_core::modinfo::value_to_text(*it)) mod.name = std::move(*text);
      }
    }
    if (mod.name.empty()) {
      mod.name = jar.filename().string();
      // Cuts the four characters of ".jar", so "some-mod-1.2.jar" shows as "some-mod-1.2". A file
      // with another ending keeps its full name.
      if (mod.name.ends_with(".jar")) mod.name.resize(mod.name.size() - 4);
    }
    out.push_back(std::move(mod));
  }
  return out;
}

// Works in three steps: hashes are matched to project ids, the remaining jars offer the ids from
// their own metadata, and the projects behind all of these are then fetched and joined back to the
// paths. It blocks on files and network. A path missing from the result was not found.
std::map<fs::path, dori_core::modrinth::Project> look_up_mods(const std::vector<fs::path>& paths) {
  // A failed request is logged and gives an empty map, so the caller handles it just like a lookup
  // that found nothing.
  const auto give_up = [](const std::string& why) {
    dori_core::log_info("Client import: Modrinth lookup for the mod list failed (" + why + ")");
    return std::map<fs::path, dori_core::modrinth::Project>{};
  };
  std::map<fs::path, std::string> hashes;
  std::vector<std::string> digests;
  for (const fs::path& p : paths) {
    // A file that cannot be hashed is skipped here but not lost: it has no entry in hashes, so it
    // is looked up by its metadata below.
    if (auto sha = dori_core::download::sha1_file(p)) {
      hashes[p] = *sha;
      digests.push_back(*sha);
    }
  }
  auto known = dori_core::modrinth::versions_by_hashes(digests);
  if (!known) return give_up(known.error().text());

  // The candidate keys of each path in order of preference: one project id after a hash match,
  // otherwise whatever ids the jar names itself.
  std::map<fs::path, std::vector<std::string>> keys;
  std::vector<std::string> ids;
  std::set<std::string> seen;
  std::vector<std::string> unmatched;
  for (const fs::path& p : paths) {
    const auto h = hashes.find(p);
    if (h != hashes.end()) {
      if (const auto v = known->find(h->second); v != known->end()) {
        keys[p] = {v->second.project_id};
        // Two jars can belong to one project; its id is then requested once, while both paths keep
        // it as their key.
        if (seen.insert(v->second.project_id).second) ids.push_back(v->second.project_id);
        continue;
      }
    }
    std::optional<std::string> id = dori_core::data::devovu::fabric_mod_id(p);
    std::vector<std::string> own = dori_core::modinfo::read_other_metadata(p, id);
    for (const std::string& k : own) unmatched.push_back(k);
    keys[p] = std::move(own);
  }
  ids.insert(ids.end(), unmatched.begin(), unmatched.end());

  std::map<std::string, dori_core::modrinth::Project> index;
  constexpr std::size_t kGroup = 200;
  // Asks for at most kGroup ids at a time: 450 ids make groups of 200, 200 and 50, with min
  // stopping the last at the end. Without ids there is no request.
  for (std::size_t start = 0; start < ids.size(); start += kGroup) {
    const std::vector<std::string> group(ids.begin() + static_cast<std::ptrdiff_t>(start),
                                         ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), start + kGroup)));
    auto projects = dori_core::modrinth::get_projects(group);
    if (!projects) return give_up(projects.error().text());
    for (auto& project : *projects) {
      // Stored under both slug and id, because a hash match gives a project id while a jar's
      // metadata may hold the slug. The copy has to come first, since the next line moves the
      // project away.
      index[project.slug] = project;
      index[project.id] = std::move(project);
    }
  }
  std::map<fs::path, dori_core::modrinth::Project> out;
  for (const fs::path& p : paths) {
    for (const std::string& key : keys[p]) {
      if (const auto it = index.find(key); it != index.end()) {
        out[p] = it->second;
        // The first key that is known wins; later ones are not tried.
        break;
      }
    }
  }
  dori_core::log_info("Client import: Modrinth knows " + std::to_string(out.size()) + " of " +
                      std::to_string(paths.size()) + " mods");
  return out;
}

namespace {

// Ties a shown chip to its file, so results keyed by path can find the nodes to change.
struct Chip {
  fs::path path;
  NodeId holder;
  NodeId name;
};

void update_chips(Ui& ui, const std::vector<Chip>& chips,
                  const std::map<fs::path, dori_core::modrinth::Project>& found) {
  for (const Chip& chip : chips) {
    // The lookup can outlast the detail, so a chip may have been destroyed by now.
    if (!ui.live(chip.holder)) continue;
    const auto it = found.find(chip.path);
    const std::optional<std::string> icon = it == found.end() ? std::nullopt : it->second.icon_url;
    // Done for chips without a match too, so that every spinner goes away even when the lookup
    // failed and the map is empty.
    ui.replace_children(chip.holder, {screens::instance::packs::icon_view(ui, 22, icon)});
    // The catalogue title replaces the name read from the jar only on a match.
    if (it != found.end() && ui.live(chip.name)) ui.set_text(chip.name, it->second.title);
  }
}

// Shows the chips at once with the local names and a spinner each, then starts the lookup. Only
// the mods shown are looked up, which bounds the hashing and the requests by kShownMods.
void show_mods(Ui& ui, NodeId list, std::vector<ModInfo> mods) {
  std::vector<Chip> chips;
  std::vector<fs::path> paths;
  for (std::size_t i = 0; i < mods.size() && i < kShownMods; ++i) {
    const NodeId spinner = ui.progress_indicator();
    ui.set_pref_size(spinner, 16, 16);
    ui.set_max_size(spinner, 16, 16);
    const NodeId holder = ui.stack_pane({spinner});
    dori_ui::layout::set_fixed_size(ui, holder, 22, 22);
    const NodeId name = ui.label(dori_ui::node::kLabel, "Label", {}, mods[i].name);
    ui.set_style(name, "-fx-text-fill: #d6d9e0; -fx-font-size: 12px;");
    const NodeId chip = ui.hbox({holder, name}, 6);
    ui.set_alignment(chip, dori_ui::css::Pos::CenterLeft);
    ui.set_style(chip, "-fx-background-color: rgba(255,255,255,0.05); -fx-background-radius: 8; -fx-padding: 4 9 4 5;");
    ui.add_class(chip, "import-mod-chip");
    ui.insert_child(list, Ui::kEnd, chip);
    chips.push_back({mods[i].path, holder, name});
    paths.push_back(mods[i].path);
  }
  if (mods.size() > kShownMods) {
    // The label counts just the mods left out: three above kShownMods gives "+ 3 more".
    const NodeId more = ui.label(dori_ui::node::kLabel, "Label", {"settings-row-hint"},
                                 "+ " + std::to_string(mods.size() - kShownMods) + " more");
    ui.set_wrap_text(more, true);
    ui.insert_child(list, Ui::kEnd, more);
  }
  widgets::background(
      ui, [paths = std::move(paths)]() { return look_up_mods(paths); },
      [chips = std::move(chips)](Ui& u, std::map<fs::path, dori_core::modrinth::Project> found) {
        update_chips(u, chips, found);
      });
}

}  // namespace

void mod_list(const app::AppPtr& app, Ui& ui, const StatePtr& state, const Source& source, NodeId list) {
  if (!source.mods_dir) return;
  // Read after show_source has raised it, so it stands for the source on show; a later pick makes
  // the two differ and the names are dropped.
  const std::uint64_t generation = state->generation;
  std::weak_ptr<PageState> weak = state;
  widgets::background(
      ui, [data_dir = app->env().data_dir, mods = *source.mods_dir]() { return read_mods(data_dir, mods); },
      [weak, generation, list](Ui& u, std::vector<ModInfo> mods) {
        const StatePtr s = weak.lock();
        if (!s || s->generation != generation || !u.live(list)) return;
        show_mods(u, list, std::move(mods));
      });
}

}  // namespace dori_launcher::screens::client_import
