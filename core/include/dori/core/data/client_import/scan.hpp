#pragma once
// Finding other Minecraft launchers' game folders on this computer, for the
// import: every known place of every launcher, natively, in the XDG folders
// and in Flatpak apps' folders, read only. Blocking: for background tasks.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/client_import/source.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::client_import {

// One place where launchers keep their folders.
struct SearchRoot {
  std::filesystem::path home;      // dot folders such as .minecraft
  std::filesystem::path app_data;  // applications' data folders
  std::filesystem::path config;    // data kept beside settings
};

// Where a scan looks.
struct Places {
  std::filesystem::path home;
  std::vector<SearchRoot> roots;
  // Where CurseForge keeps its instances below.
  std::vector<std::filesystem::path> documents;
};

// From HOME, XDG_DATA_HOME and XDG_CONFIG_HOME: the home root, the config
// folder as a root of its own, then one root per Flatpak app in
// ~/.var/app by name; the Documents folders ~/Documents and the
// XDG_DOCUMENTS_DIR lines of user-dirs.dirs.
Places search_places();

// " (Flatpak)" for a root inside a Flatpak app's folder, else "".
std::string place_suffix(const SearchRoot& root);

// What a launcher step is given: the root it runs for (none for the steps
// that run once) and that root's suffix for the names it makes.
struct StepPlace {
  const SearchRoot* root = nullptr;
  std::string suffix;
  const Places& places;
};

struct Step {
  std::string name;
  bool once = false;  // runs once after every root's steps
  std::function<void(Accumulator&, const StepPlace&)> run;
};

// The launcher steps in the order a scan runs them.
std::vector<Step> launcher_steps();

// Runs the steps over the places, each step guarded (one that fails is one
// WARN line) and timed, then counts every source's content on up to four
// threads, waiting ten seconds at most for all of them.
std::vector<Source> scan_with(const Env& env, const Places& places, const std::vector<Step>& steps);
// scan_with, one scan of a data folder at a time: a call while one runs
// waits for it and takes its sources.
std::vector<Source> scan_shared(const Env& env, const Places& places, const std::vector<Step>& steps);
// scan_shared over search_places() with launcher_steps().
std::vector<Source> scan(const Env& env);

namespace detail {
// How many calls took the sources of a scan already running.
std::size_t joined_scans();
}  // namespace detail

// Adds the source of a game folder and one more for each subfolder of `mods`
// with a game version in its name and jars in it, named "{name}  ·  {subfolder}".
void add_game_dir(Accumulator& acc, const std::string& label, const std::string& name,
                  const std::optional<std::filesystem::path>& game_dir, const std::filesystem::path& mods,
                  const std::optional<std::string>& version,
                  const std::optional<std::filesystem::path>& resourcepacks_dir,
                  const std::optional<std::filesystem::path>& shaderpacks_dir);

// The folders in a folder (not links, and not when the folder itself is a
// link), sorted by bytes.
std::vector<std::filesystem::path> child_dirs(const std::filesystem::path& folder);

// The lines of a text: CR LF, LF, CR, NEL, LS, PS, VT and FF each end one;
// empty lines at the end are dropped.
std::vector<std::string> text_lines(std::string_view text);

}  // namespace dori_core::data::client_import
