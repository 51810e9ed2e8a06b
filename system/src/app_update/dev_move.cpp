/*
 * Moves profiles and data from the dev launcher's own folder into the shared data folder, so that
 * both use the same ones. A profile unknown there moves as a whole, while one that exists is
 * merged item by item without replacing what is present. A marker file ends the work for good, but
 * it is written only when no profile step failed; until then each start repeats the whole run,
 * which then finds just what is left.
 */
#include <set>
#include <string>
#include <system_error>

#include "dori/core/data/client_import/tester_import.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/world/importer.hpp"
#include "dori/system/app_update/boot.hpp"
#include "dori/system/platform.hpp"

namespace dori_system::app_update {

namespace fs = std::filesystem;
namespace ci = dori_core::data::client_import;

namespace {

constexpr const char* kMovedMarker = ".moved-to-shared";
constexpr const char* kProfileFolders[] = {"screenshots", "schematics", "replay_recordings"};
constexpr const char* kDataFolders[] = {"saved-profiles", "profiles", "capes",    "skins", "backgrounds", "crosshairs",
                                        "hud-images",     "icons",    "worldmap", "cloud", "lyrics-cache"};
constexpr const char* kDataFiles[] = {"arcade.json", "ai-launch.json", "manifest.json"};

// Looks at the name itself and does not follow links, so a link with a missing target also counts
// as present and is not overwritten.
bool exists_at(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::set<std::string> imported_profiles(const fs::path& dev) {
  std::set<std::string> names;
  auto text = dori_core::files::read_file(dev / "config" / "imported-profiles.txt");
  if (!text) return names;
  std::size_t start = 0;
  // The comparison includes the end so that a last line without a line break is read too. Text
  // that ends in a line break adds an empty name, which matches no profile folder.
  while (start <= text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    names.emplace(dori_core::files::trim_java(std::string_view(*text).substr(start, end - start)));
    start = end + 1;
  }
  return names;
}

// Without the import stamp the time is 0, and then each world with a later last-played time counts
// as played since.
std::int64_t import_time(const fs::path& dev) {
  return platform::modified_millis(dev / "config" / ".imported-from-normal").value_or(0);
}

// A profile folder that is a link: the game may have put it there, so
// nothing is moved out of it or into it.
bool is_link(const fs::path& p) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(p, ec));
}

bool either_is_link(const fs::path& from, const fs::path& to, const char* folder) {
  return is_link(from / folder) || is_link(to / folder);
}

// Moves what the configured copy lacks; false when a move failed.
bool merge_profile(const fs::path& dev, const fs::path& from, const fs::path& to, std::int64_t threshold) {
  // Failures are only noted and the loop goes on, so one stuck item doesn't hold back the others.
  // Screenshots and the like move when their name is free in the target; worlds follow stricter
  // rules below.
  bool ok = true;
  for (const char* folder : kProfileFolders) {
    if (either_is_link(from, to, folder)) continue;
    dori_core::files::DirEntries entries(from / folder);
    while (auto entry = entries.next()) {
      const fs::path target = to / folder / entry->file_name;
      if (!exists_at(target) && !ci::move_item(dev, entry->path(), target)) ok = false;
    }
  }
  if (either_is_link(from, to, "saves")) return ok;
  dori_core::files::DirEntries worlds(from / "saves");
  while (auto world = worlds.next()) {
    const auto played = dori_core::world::importer::last_played(world->path());
    // The threshold is the time of the import: a world not played since then is still the copy
    // that came from the shared profile. A world without a readable time stays where it is.
    if (!played || *played <= threshold) continue;
    fs::path target = to / "saves" / world->file_name;
    if (exists_at(target)) {
      // An equal last-played time is taken to mean the same world. Otherwise both are kept: if
      // "Base" exists with another time, this one becomes "Base (Tester)", and if that name is
      // taken too it stays in the dev folder without counting as a failure.
      if (dori_core::world::importer::last_played(target) == played) continue;
      target = to / "saves" / (world->file_name + " (Tester)");
      if (exists_at(target)) continue;
    }
    if (!ci::move_item(dev, world->path(), target)) ok = false;
  }
  return ok;
}

}  // namespace

void move_dev_profiles(const dori_core::Env& env) {
  const fs::path dev = dori_core::files::data_dir(env);
  const fs::path shared = env.data_dir;
  std::error_code ec;
  // Both paths are normalised before they are compared, since the dev folder may be the shared one
  // written differently, and moving a folder into itself must not be tried.
  if (!env.dev || dev.lexically_normal() == shared.lexically_normal() || !fs::is_directory(dev, ec) ||
      exists_at(dev / kMovedMarker)) {
    return;
  }
  const auto imported = imported_profiles(dev);
  const std::int64_t imported_at = import_time(dev);
  bool all_moved = true;

  dori_core::files::DirEntries profiles(dev / "instances");
  while (auto profile = profiles.next()) {
    const std::string& name = profile->file_name;
    const fs::path from = profile->path();
    const fs::path to = shared / "instances" / name;
    // A folder without instance.json is not a profile and stays.
    if (!fs::is_regular_file(from / "instance.json", ec)) continue;
    if (fs::is_directory(to, ec)) {
      // Only an imported profile began as a copy, so only there does the import time tell old
      // worlds from new ones. For others 0 lets through each world with a later time.
      if (!merge_profile(dev, from, to, imported.contains(name) ? imported_at : 0)) all_moved = false;
    } else if (!imported.contains(name) && !exists_at(to)) {
      fs::create_directories(shared / "instances", ec);
      // One rename moves the whole profile or nothing. It fails across file systems, for example;
      // the profile then stays intact for the next start.
      if (!ec) fs::rename(from, to, ec);
      if (ec) {
        ci::append_import_log(dev, "profile " + name + " not moved (retried next start): " + ec.message());
        all_moved = false;
      }
    }
  }

  ci::merge_tree(dev / "config", shared / "config");
  for (const char* folder : kDataFolders) ci::merge_tree(dev / folder, shared / folder);
  for (const char* file : kDataFiles) {
    // A file the shared folder already has wins. These are copied, not moved, and a failed copy
    // doesn't hold back the marker.
    if (!fs::is_regular_file(fs::symlink_status(dev / file, ec)) || exists_at(shared / file)) continue;
    fs::create_directories(shared, ec);
    fs::copy_file(dev / file, shared / file, ec);
  }
  if (all_moved) (void)dori_core::files::write_atomic(dev / kMovedMarker, "moved\n");
}

}  // namespace dori_system::app_update
