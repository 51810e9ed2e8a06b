/*
 * Keeps the jar cache and its record, cache.properties, in step. Assets are downloaded under a
 * temporary name and renamed into place, and the record is read, extended and replaced whole under
 * a lock on its path. The record holds a release version per jar, a general version, and a
 * comma-separated list of the assets fetched.
 */
#include "dori/system/game_jars/game_jars.hpp"

#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <system_error>

#include "dori/core/env.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/system/log.hpp"
#include "dori/system/properties.hpp"
#include "dori/utf8.hpp"

namespace dori_system::game_jars {

namespace fs = std::filesystem;

namespace {

// An unreadable or non-UTF-8 file reads as no properties, so the next write starts a new record.
properties::Properties read_cache_file(const fs::path& file) {
  auto bytes = dori_core::files::read_file(file);
  if (!bytes.ok() || !dori::utf8::valid(*bytes)) return {};
  return properties::parse(*bytes);
}

}  // namespace

// Holds the update time as well as the id, so an asset changed under the same id counts as a new
// one: id 7 updated at 1000 gives "7:1000".
std::string asset_record(const update_service::Asset& asset) {
  return std::to_string(asset.id) + ":" + std::to_string(asset.updated_at);
}

fs::path cache_dir(const dori_core::Env& env) { return dori_core::mods::gamejars_dir(env); }

std::vector<std::string> read_cache_properties(const dori_core::Env& env) {
  std::vector<std::string> names;
  const std::string assets = read_cache_file(cache_dir(env) / "cache.properties").get("assets").value_or("");
  std::string_view rest = assets;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = dori_core::files::trim_java(rest.substr(0, comma));
    if (!item.empty() && std::find(names.begin(), names.end(), item) == names.end()) names.emplace_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return names;
}

dori::Status write_cache_properties(const update_service::UpdateService& us, const std::vector<CacheEntry>& entries,
                                    const std::optional<std::string>& global_version, bool launcher_mark) {
  const dori_core::Env& env = us.env;
  const fs::path dir = cache_dir(env);
  const fs::path file = dir / "cache.properties";
  // Taken before the read, because two writers starting from the same old text would lose one
  // another's entries.
  dori_core::files::PathLock one_writer(file);
  properties::Properties props = read_cache_file(file);
  // The general version as it stood before this call. Jars without an entry of their own are
  // pinned to it below, before global_version can replace it; otherwise old jars would seem to
  // belong to the new release.
  const std::string version = props.get("version").value_or("0");
  dori_core::files::DirEntries listing(dir);
  while (auto entry = listing.next()) {
    const std::string name = dori::utf8::lossy(entry->file_name);
    if (!name.ends_with(".jar")) continue;
    // Only the last four characters go, so "1.20.1.jar" becomes the key "jar.1.20.1".
    std::string key = "jar." + name.substr(0, name.size() - 4);
    if (!props.get(key)) props.set(std::move(key), version);
  }
  // Reads the file again, not `props`; the two agree on the assets because nothing has been
  // written yet.
  std::vector<std::string> assets = read_cache_properties(env);
  for (const CacheEntry& e : entries) {
    // Overwrites whatever the loop above filled in for a jar that has just arrived.
    props.set("jar." + e.mc_version, e.release_version);
    if (launcher_mark) props.set("jar." + e.mc_version + ".launcher", env.launcher_version);
    std::string token = asset_record(e.asset);
    if (std::find(assets.begin(), assets.end(), token) == assets.end()) assets.push_back(std::move(token));
  }
  if (global_version) props.set("version", *global_version);
  std::string joined;
  for (const std::string& a : assets) {
    if (!joined.empty()) joined += ',';
    joined += a;
  }
  props.set("assets", std::move(joined));
  // Replaced whole: a write cut short would read as every jar out of date.
  return dori_core::files::write_atomic(file, props.write(kCacheComment));
}

dori::Status fetch_asset(const update_service::UpdateService& us, const update_service::Asset& asset,
                               const fs::path& target, const update_service::ProgressFn& progress) {
  // A target that already matches the asset's hash needs no download.
  if (update_service::file_has_sha256(target, asset)) return dori::ok();
  fs::path part = target;
  // In the same folder, so the rename replaces the target in one step. The ".jar.part" ending also
  // keeps an unfinished download out of the jar listing in write_cache_properties().
  part += ".part";
  if (auto st = update_service::download(us, asset, part, progress); !st) return st;
  if (::rename(part.c_str(), target.c_str()) != 0) return dori::Error::from_errno();
  return dori::ok();
}

dori::Result<std::vector<fs::path>> list_client_jars(const fs::path& mods_dir) {
  auto folder = dori_core::folder_io::open_last_step(mods_dir, false);
  if (!folder) return folder.error().wrap("listing " + mods_dir.string());
  std::vector<fs::path> jars;
  // The names come from the opened folder, and only the returned paths are built from mods_dir.
  for (const std::string& name : dori_core::mods::client_jar_names(folder->get())) jars.push_back(mods_dir / name);
  return jars;
}

void JarDownload::warn(std::string_view context, const std::optional<dori::Error>& failure) {
  if (failure) {
    log::warn(context, *failure);
  } else {
    log::warn(context, std::string_view("null"));
  }
}

}  // namespace dori_system::game_jars
