// Where each launcher keeps its game folders and how its profiles, instances
// and modpacks are read: one step per launcher.

#include "data/foreign_files.hpp"
#include "dori/ascii.hpp"
#include "dori/core/data/client_import/add_source.hpp"
#include "dori/core/data/client_import/scan.hpp"
#include "dori/core/data/devovu/install.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/json.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/unicode_case.hpp"

namespace dori_core::data::client_import {

namespace fs = std::filesystem;
namespace ff = foreign_files;

namespace {

// Fills the optional arguments of add_source and add_game_dir that a step has no value for:
// version, loader or pack folders.
constexpr std::nullopt_t kNone = std::nullopt;

std::string name(const fs::path& folder) { return ff::name_of(folder); }

// Gives the first version that game_versions_in finds in the text, or nothing when it finds none.
// The emptiness test must come first, because front() on an empty vector is undefined.
OptionalText first_version(const std::string& text) {
  auto versions = game_versions_in(text);
  if (versions.empty()) return std::nullopt;
  return std::move(versions.front());
}

// Runs `each` for every candidate that is a folder (links followed), each
// path once.
template <class Each>
void for_each_candidate(Accumulator& acc, const std::vector<fs::path>& candidates, Each each) {
  // Holds the paths seen in this call. A candidate is recorded before the folder test, so an equal
  // path later in the list is skipped even when the first one was no folder. The list is local, so
  // another root or step can visit the same folder again.
  std::vector<fs::path> tried;
  for (const fs::path& candidate : candidates) {
    const auto same = [&](const fs::path& have) { return ff::same_path(have, candidate); };
    if (std::any_of(tried.begin(), tried.end(), same)) continue;
    tried.push_back(candidate);
    if (!ff::is_dir(candidate)) continue;
    // The folder is registered before its sources are added, so is_start already answers true for
    // it while `each` runs.
    acc.start_from(candidate);
    each(candidate);
  }
}

// The root's own .minecraft, which Lunar and Dawn profiles share.
OptionalPath root_game_dir(const SearchRoot& root) {
  // Gives nothing when the folder is absent. The callers then fall back to the profile folder or
  // pass on a source without a game folder.
  const fs::path game = root.home / ".minecraft";
  return ff::is_dir(game) ? OptionalPath(game) : std::nullopt;
}

// The profile folder's path below `base`, with "/" between its parts.
std::string relative_text(const fs::path& folder, const fs::path& base) {
  // Equal paths are handled apart because lexically_relative gives "." for them, which would end
  // up in the shown name. Below /h/profiles, the folder /h/profiles/lunar/1.20 gives "lunar/1.20".
  std::string rel = folder == base ? "" : folder.lexically_relative(base).string();
  std::replace(rel.begin(), rel.end(), '\\', '/');
  return rel;
}

// An absent key gives nothing. A present value is left to value_to_text, which can also give
// nothing, so callers can't tell the two apart.
OptionalText text_member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? std::nullopt : modinfo::value_to_text(*it);
}

// Reads the game folder itself, then the version folders that have files of their own, then
// LabyMod's mods folders. The label depends on the name of the root's home folder, which for a
// Flatpak root is the app's folder: a name containing "lunar" in any case gives the label "Lunar
// Client" and the source name "Lunar .minecraft" plus the suffix.
void minecraft(Accumulator& acc, const StepPlace& place) {
  const SearchRoot& root = *place.root;
  const std::string home_name = dori::ascii::lower(name(root.home));
  std::string label = "Minecraft Launcher";
  std::string prefix;
  if (home_name.find("lunar") != std::string::npos) {
    label = "Lunar Client";
    prefix = "Lunar ";
  } else if (home_name.find("dawn") != std::string::npos || home_name.find("feather") != std::string::npos) {
    label = "Dawn Client";
    prefix = "Dawn ";
  }
  for_each_candidate(acc, {root.home / ".minecraft", root.home / "minecraft"}, [&](const fs::path& c) {
    add_game_dir(acc, label, prefix + ".minecraft" + place.suffix, c, c / "mods", kNone, kNone, kNone);
    for (const fs::path& v : child_dirs(c / "versions")) {
      // A version folder counts only with its own mods folder or options.txt. The usual version
      // folder holds just the game's jar and JSON, and without this test each of those would
      // become a source.
      if (!ff::is_plain_dir(v / "mods") && !ff::is_plain_file(v / "options.txt")) continue;
      // The version folder serves as its own game folder here. Its version is read from its name
      // and stays unset when the name holds none.
      add_game_dir(acc, "Other launchers", name(v) + " (.minecraft/versions)" + place.suffix, v, v / "mods",
                   first_version(name(v)), kNone, kNone);
    }
    for (const fs::path& v : child_dirs(c / "labymod-neo" / "fabric")) {
      // The game folder is the shared candidate, while the mods lie in a folder per version.
      // Calling add_source directly means the mods folder is not split by version-named subfolders
      // as add_game_dir does it.
      add_source(acc, "LabyMod", "LabyMod " + name(v) + place.suffix, c, v / "mods", first_version(name(v)), "fabric",
                 kNone, kNone);
    }
  });
}

// Takes two layouts below .lunarclient: profile folders with a mods folder in them, and the
// folders of offline/multiver/mods. The root's .minecraft is looked up once before the walk
// because both use it as the game folder.
void lunar(Accumulator& acc, const StepPlace& place) {
  const OptionalPath game = root_game_dir(*place.root);
  for_each_candidate(acc, {place.root->home / ".lunarclient"}, [&](const fs::path& l) {
    const fs::path profiles = l / "profiles";
    for (const fs::path& mods : mods_dirs_below(profiles)) {
      const fs::path p = mods.parent_path();
      std::string rel = relative_text(p, profiles);
      // Cuts "lunar/" out wherever it occurs, so "lunar/1.20/pvp" is shown as "Lunar 1.20/pvp"
      // instead of repeating the word. Each round shortens the text by six characters, so the loop
      // ends.
      for (std::size_t at; (at = rel.find("lunar/")) != std::string::npos;) rel.erase(at, 6);
      // The mods and packs are the profile's own even when the game folder is the shared
      // .minecraft. The version is left unset; add_game_dir still finds one for each version-named
      // subfolder that holds mods.
      add_game_dir(acc, "Lunar Client", "Lunar " + rel + place.suffix, game ? game : OptionalPath(p), mods, kNone,
                   p / "resourcepacks", p / "shaders");
    }
    for (const fs::path& s : child_dirs(l / "offline" / "multiver" / "mods")) {
      // The folder `s` is itself the mods folder, with no "mods" below it. `game` is passed as it
      // is, so these sources have no game folder when the root lacks a .minecraft.
      add_source(acc, "Lunar Client", "Lunar mods " + name(s) + place.suffix, game, s, first_version(name(s)), "fabric",
                 kNone, kNone);
    }
  });
}

// The candidates cover the dawn and the feather folder names, and all of them give the label "Dawn
// Client". Folders in user-mods are added first, each as a mods folder whose version comes from
// its name, then the profiles.
void dawn(Accumulator& acc, const StepPlace& place) {
  const SearchRoot& root = *place.root;
  const OptionalPath game = root_game_dir(root);
  for_each_candidate(acc,
                     {root.home / ".dawn", root.app_data / "dawn", root.app_data / ".dawn", root.app_data / "Dawn",
                      root.app_data / "gg.dawn.Launcher", root.home / ".feather", root.app_data / "feather",
                      root.app_data / ".feather"},
                     [&](const fs::path& d) {
                       for (const fs::path& u : child_dirs(d / "user-mods")) {
                         add_source(acc, "Dawn Client", "Dawn " + name(u) + place.suffix, game, u,
                                    first_version(name(u)), "fabric", kNone, kNone);
                       }
                       const fs::path profiles = d / "profiles";
                       for (const fs::path& mods : mods_dirs_below(profiles)) {
                         const fs::path p = mods.parent_path();
                         // A profile with its own options.txt is its own game folder. Otherwise
                         // the shared .minecraft is used, and without that the profile again, so
                         // `folder` is always set.
                         const OptionalPath folder =
                             ff::is_plain_file(p / "options.txt") ? OptionalPath(p) : (game ? game : OptionalPath(p));
                         add_game_dir(acc, "Dawn Client", "Dawn " + relative_text(p, profiles) + place.suffix, folder,
                                      mods, kNone, p / "resourcepacks", p / "shaderpacks");
                       }
                     });
}

// N and the folders below it, five levels down, not through links.
void folders_below(const fs::path& folder, int depth, std::vector<fs::path>& out) {
  // A folder is listed before its subfolders, and `depth` is the number of levels still to go, so
  // a call with 0 adds just the folder itself. Nothing is tested here; the caller filters the
  // list.
  out.push_back(folder);
  if (depth == 0) return;
  for (const fs::path& sub : ff::plain_subfolders(folder)) folders_below(sub, depth - 1, out);
}

// Prefers the profile database. The walk through the folders, which recognises game folders by
// their contents, is the fallback for when there is no plain meta/app.db or it yields no profiles.
void devovu_client(Accumulator& acc, const StepPlace& place) {
  const SearchRoot& root = *place.root;
  for_each_candidate(
      acc,
      {root.home / ".devovu", root.app_data / "devovu", root.app_data / "DeVovuClient", root.app_data / "devovuclient",
       root.app_data / "devovuclientv3", root.app_data / "gg.devovu.app", root.home / ".devovuclient"},
      [&](const fs::path& n) {
        if (ff::plain_below(n, "meta/app.db", fs::file_type::regular)) {
          const auto profiles = devovu::read_profiles(n);
          for (const devovu::Profile& profile : profiles) {
            // The id becomes a folder name: only a plain one.
            const std::string pseudo = std::string(devovu::kPseudoPrefix) + profile.id;
            if (!files::is_plain_name(pseudo)) continue;
            // Version and loader come from the profile as read, not from folder names. A profile
            // without a name is shown as "DeVovu null".
            add_source(acc, "DeVovu Client", "DeVovu " + profile.name.value_or("null") + place.suffix, profile.folder,
                       profile.folder / "mods" / pseudo, profile.game_version, profile.loader, kNone, kNone);
          }
          // This tests the profiles read, not the sources added, so a database whose profiles were
          // all skipped for their ids still rules out the folder walk. The return leaves only the
          // lambda; the remaining candidates are still visited.
          if (!profiles.empty()) return;
        }
        std::vector<fs::path> folders;
        folders_below(n, 5, folders);
        // Keeps a folder with a plain options.txt, or with both a mods and a config folder; a mods
        // folder alone is not enough. The starting folder is in the list too and can pass.
        std::erase_if(folders, [](const fs::path& d) {
          return !ff::is_plain_file(d / "options.txt") && !(ff::is_plain_dir(d / "mods") && ff::is_plain_dir(d / "config"));
        });
        ff::sort_paths(folders);
        for (const fs::path& d : folders) {
          add_source(acc, "DeVovu Client", "DeVovu " + name(d) + place.suffix, d, d / "mods",
                     devovu::last_launched_version(d), kNone, kNone, kNone);
        }
      });
}

void modrinth_app(Accumulator& acc, const StepPlace& place) {
  const SearchRoot& root = *place.root;
  for_each_candidate(acc, {root.app_data / "ModrinthApp", root.app_data / "com.modrinth.theseus", root.home / "ModrinthApp"},
                     [&](const fs::path& m) {
                       for (const fs::path& p : child_dirs(m / "profiles")) {
                         OptionalText loader = profile_json_metadata(p, "loader");
                         // Steps with fixed loader names write them in lower case, so "Fabric"
                         // from the profile becomes "fabric" to match. An absent loader stays
                         // unset.
                         if (loader) loader = unicode_case::lower(*loader);
                         add_source(acc, "Modrinth App", name(p) + place.suffix, p, p / "mods",
                                    profile_json_metadata(p, "game_version"), loader, kNone, kNone);
                       }
                     });
}

void one_client(Accumulator& acc, const StepPlace& place) {
  for_each_candidate(acc, {place.root->app_data / "Polyfrost" / "OneClient"}, [&](const fs::path& o) {
    if (!ff::is_plain_dir(o / "clusters")) return;
    // Clusters share the .minecraft beside them when there is one, and otherwise each cluster is
    // its own game folder. Mods and packs come from the cluster in both cases.
    const OptionalPath shared = ff::is_plain_dir(o / ".minecraft") ? OptionalPath(o / ".minecraft") : std::nullopt;
    for (const fs::path& c : child_dirs(o / "clusters")) {
      // A cluster whose mods folder yields no mod files gives no source.
      if (devovu::mod_files(acc.data_dir(), c / "mods").empty()) continue;
      const std::string cluster = name(c);
      // The loader is guessed from the folder name alone: "1.8.9 Forge" gives forge, and a name
      // without "forge" in it counts as fabric.
      const char* loader = dori::ascii::lower(cluster).find("forge") != std::string::npos ? "forge" : "fabric";
      // The version is the text before the first space, so "1.21.1 Fabric" gives "1.21.1". A name
      // without a space is taken whole, because substr stops at the end when given npos.
      add_source(acc, "OneClient", cluster + place.suffix, shared ? shared : OptionalPath(c), c / "mods",
                 cluster.substr(0, cluster.find(' ')), loader, c / "resourcepacks", c / "shaderpacks");
    }
  });
}

void prism(Accumulator& acc, const StepPlace& place) {
  const SearchRoot& root = *place.root;
  for_each_candidate(acc,
                     {root.app_data / "PrismLauncher", root.app_data / "PolyMC", root.app_data / "multimc",
                      root.app_data / "MultiMC", root.home / "PrismLauncher", root.home / "MultiMC",
                      root.home / ".local" / "share" / "multimc"},
                     [&](const fs::path& x) {
                       for (const fs::path& i : child_dirs(x / "instances")) {
                         // .minecraft wins when both folders exist. The other name is taken
                         // without a test, so `game` may name a folder that does not exist.
                         const fs::path game = ff::is_plain_dir(i / ".minecraft") ? i / ".minecraft" : i / "minecraft";
                         OptionalText version;
                         OptionalText loader;
                         const auto pack = ff::read_json(i / "mmc-pack.json", true);
                         // Points into `pack`, so `pack` must live as long as the loop below. It
                         // stays null when there is no JSON object or no array named "components",
                         // and the instance is then added without version or loader.
                         const Json* components = nullptr;
                         if (pack && pack->is_object()) {
                           const auto it = pack->find("components");
                           if (it != pack->end() && it->is_array()) components = &*it;
                         }
                         if (components) {
                           for (const Json& component : *components) {
                             if (!component.is_object()) continue;
                             const auto uid_member = component.find("uid");
                             // A uid that is null, an array or an object is skipped, as is a
                             // component without one.
                             if (uid_member == component.end() || !(uid_member->is_string() || uid_member->is_boolean() ||
                                                                    uid_member->is_number())) {
                               continue;
                             }
                             const std::string uid = modinfo::value_to_text(*uid_member).value_or("");
                             // Only the game component's own version is read; a loader component
                             // just sets the loader name. Components of 1.20.1 for net.minecraft
                             // and any version for net.fabricmc.fabric-loader give "1.20.1" and
                             // "fabric". A later match overwrites an earlier one, so with two
                             // loaders the last in the array wins.
                             if (uid == "net.minecraft") version = text_member(component, "version");
                             if (uid == "net.fabricmc.fabric-loader") loader = "fabric";
                             if (uid == "org.quiltmc.quilt-loader") loader = "quilt";
                             if (uid == "net.minecraftforge") loader = "forge";
                             if (uid == "net.neoforged") loader = "neoforge";
                           }
                         }
                         add_source(acc, "Prism / MultiMC", instance_name(i) + place.suffix, game, game / "mods",
                                    version, loader, kNone, kNone);
                       }
                     });
}

// Each instance folder of `instances` as a source of its own.
void plain_instances(Accumulator& acc, const std::string& label, const fs::path& instances, const std::string& suffix,
                     bool named_by_instance) {
  // The instance folder is its own game folder, and version and loader stay unset. The flag picks
  // the shown name: instance_name for FTB App, the bare folder name for ATLauncher and GDLauncher.
  for (const fs::path& i : child_dirs(instances)) {
    add_source(acc, label, (named_by_instance ? instance_name(i) : name(i)) + suffix, i, i / "mods", kNone, kNone,
               kNone, kNone);
  }
}

void atlauncher(Accumulator& acc, const StepPlace& place) {
  const SearchRoot& root = *place.root;
  for_each_candidate(acc, {root.app_data / "ATLauncher", root.home / "ATLauncher", root.home / ".atlauncher"},
                     [&](const fs::path& a) { plain_instances(acc, "ATLauncher", a / "instances", place.suffix, false); });
}

// Reads two layouts in each candidate: data/instances, where the game may sit one level deeper in
// "instance", and instances directly. Both are tried every time, and a missing one adds nothing
// because child_dirs returns an empty list for it.
void gdlauncher(Accumulator& acc, const StepPlace& place) {
  const SearchRoot& root = *place.root;
  for_each_candidate(acc,
                     {root.app_data / "gdlauncher_carbon", root.config / "gdlauncher_carbon",
                      root.app_data / "gdlauncher_next", root.config / "gdlauncher_next", root.home / "gdlauncher_next"},
                     [&](const fs::path& g) {
                       for (const fs::path& i : child_dirs(g / "data" / "instances")) {
                         const fs::path game = ff::is_plain_dir(i / "instance") ? i / "instance" : i;
                         add_source(acc, "GDLauncher", name(i) + place.suffix, game, game / "mods", kNone, kNone, kNone,
                                    kNone);
                       }
                       plain_instances(acc, "GDLauncher", g / "instances", place.suffix, false);
                     });
}

void ftb_app(Accumulator& acc, const StepPlace& place) {
  const SearchRoot& root = *place.root;
  for_each_candidate(acc, {root.home / ".ftba", root.app_data / ".ftba", root.app_data / "ftba"},
                     [&](const fs::path& f) { plain_instances(acc, "FTB App", f / "instances", place.suffix, true); });
}

void technic(Accumulator& acc, const StepPlace& place) {
  for_each_candidate(acc, {place.root->home / ".technic" / "modpacks"}, [&](const fs::path& t) {
    for (const fs::path& p : ff::plain_subfolders(t)) {
      add_source(acc, "Technic", name(p) + place.suffix, p, p / "mods", kNone, kNone, kNone, kNone);
    }
  });
}

// The loader is the start of baseModLoader's name, so "forge-47.2.0" gives "forge". As the start
// is compared, "neoforge-21.1.5" can't match "forge", whatever the order of the list. A name that
// begins with none of the four gives nothing.
OptionalText curseforge_loader(const Json& instance) {
  const auto base = instance.find("baseModLoader");
  if (base == instance.end() || !base->is_object()) return std::nullopt;
  const auto text = text_member(*base, "name");
  if (!text) return std::nullopt;
  const std::string lower = dori::ascii::lower(*text);
  for (const char* loader : {"neoforge", "forge", "quilt", "fabric"}) {
    if (lower.starts_with(loader)) return loader;
  }
  return std::nullopt;
}

// Runs once per scan with place.root null, so its folders must come from place.places and not from
// a root.
void curseforge(Accumulator& acc, const StepPlace& place) {
  // documents_dirs can return the same folder twice, for instance when user-dirs.dirs names the
  // usual Documents folder. for_each_candidate drops the repeat.
  std::vector<fs::path> candidates{place.places.home / "curseforge" / "minecraft" / "Instances"};
  for (const fs::path& documents : place.places.documents) {
    candidates.push_back(documents / "curseforge" / "minecraft" / "Instances");
  }
  for_each_candidate(acc, candidates, [&](const fs::path& candidate) {
    for (const fs::path& i : ff::plain_subfolders(candidate)) {
      OptionalText version;
      OptionalText loader;
      // When no JSON object can be read, the instance is still added, with version and loader
      // unset.
      if (const auto instance = ff::read_json(i / "minecraftinstance.json", true); instance && instance->is_object()) {
        version = text_member(*instance, "gameVersion");
        loader = curseforge_loader(*instance);
      }
      add_source(acc, "CurseForge", name(i), i, i / "mods", version, loader, kNone, kNone);
    }
  });
}

}  // namespace

// scan_with runs the steps in this order for each root, which also sets the order in which sources
// are added. The flag is `once`: false runs the step per root, true runs it a single time after
// all roots with a null root. A step that reads place.root must therefore keep false.
std::vector<Step> launcher_steps() {
  return {
      {".minecraft", false, minecraft},
      {"Lunar Client", false, lunar},
      {"Dawn Client", false, dawn},
      {"DeVovu Client", false, devovu_client},
      {"Modrinth App", false, modrinth_app},
      {"OneClient", false, one_client},
      {"Prism / MultiMC", false, prism},
      {"ATLauncher", false, atlauncher},
      {"GDLauncher", false, gdlauncher},
      {"FTB App", false, ftb_app},
      {"Technic", false, technic},
      {"CurseForge", true, curseforge},
  };
}

}  // namespace dori_core::data::client_import
