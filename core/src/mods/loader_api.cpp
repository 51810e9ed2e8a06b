#include "dori/core/mods/loader_api.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/mods/mods.hpp"
#include "launch/game_files.hpp"

namespace dori_core::mods {

namespace {

constexpr std::uint32_t kMetadataSeconds = 10;
// The repository's list of every build: some hundred kilobytes.
constexpr std::size_t kMetadataBytes = 4u << 20;
constexpr std::string_view kFabricApiPath = "net/fabricmc/fabric-api/fabric-api/";
constexpr std::string_view kFabricApiPrefix = "fabric-api-";
constexpr std::string_view kLegacyFabricApiPrefix = "legacy-fabric-api-";

// The build chosen per Minecraft version in this process run. Pairs are only
// ever appended; a look-up takes the first pair of the version.
struct VersionMemo {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> pairs;

  std::optional<std::string> find(std::string_view mc) {
    std::lock_guard lock(mutex);
    for (const auto& [version, build] : pairs) {
      if (version == mc) return build;
    }
    return std::nullopt;
  }
  void add(std::string mc, std::string build) {
    std::lock_guard lock(mutex);
    pairs.emplace_back(std::move(mc), std::move(build));
  }
};

VersionMemo& known_api_builds() {
  static VersionMemo m;
  return m;
}

fs::path libraries_dir(const Env& env) { return env.game_data_dir / "gamedata" / "libraries"; }

fs::path fabric_api_cache(const Env& env) { return libraries_dir(env) / fs::path(kFabricApiPath); }

// {Fabric Maven}/net/fabricmc/fabric-api/fabric-api/
std::string fabric_api_repository() {
  return launch::detail::repository_base(Json::object()) + std::string(kFabricApiPath);
}

// Build texts from outside become folder names: anything but one plain name
// is passed over.
std::string consider(const std::string& current, std::string_view candidate, std::string_view mc) {
  if (!files::is_plain_name(candidate)) return current;
  return newer_api_version(current, candidate, mc);
}

bool is_file_or_link(const fs::path& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

// Old copies in the opened mods folder go; a copy that cannot be removed
// stays without stopping the call.
void remove_entries(int mods, const std::function<bool(const std::string& name)>& matches) {
  for (const std::string& name : folder_io::names(mods)) {
    if (matches(name)) (void)remove_file_or_link(mods, name);
  }
}

// `name` in the mods folder is a regular file of the source's size (a link
// is never taken for an up-to-date copy).
bool same_size_file(int mods, const std::string& name, const fs::path& source) {
  const auto t = folder_io::stat_at(mods, name, false);
  struct stat s{};
  return t && S_ISREG(t->st_mode) && ::stat(source.c_str(), &s) == 0 && t->st_size == s.st_size;
}

// A version's main file: its first primary file, else its first file.
const modrinth::VersionFile* main_file(const modrinth::ProjectVersion& version) {
  for (const auto& file : version.files) {
    if (file.primary) return &file;
  }
  return version.files.empty() ? nullptr : &version.files.front();
}

// Whether the catalogue vouches for the file with a SHA-1: no other file
// of it is ever used.
bool has_sha1(const modrinth::VersionFile& file) {
  return file.hashes && file.hashes->sha1 && !file.hashes->sha1->empty();
}

bool is_osl_copy(std::string_view name) {
  return name.ends_with(".jar") && (name.starts_with("osl-") || name.starts_with("ornithe-standard-libraries-"));
}

// The version text of a Fabric API jar name, or nothing for other names.
std::optional<std::string_view> fabric_api_copy_version(std::string_view name) {
  if (!name.ends_with(".jar")) return std::nullopt;
  for (std::string_view prefix : {kFabricApiPrefix, kLegacyFabricApiPrefix}) {
    if (name.starts_with(prefix)) return name.substr(prefix.size(), name.size() - prefix.size() - 4);
  }
  return std::nullopt;
}

// The OSL jar in the cache: the catalogue's newest build, downloaded; without
// the catalogue, the last jar the cache holds.
dori::Result<fs::path> osl_jar(const Env& env, const std::string& mc) {
  const fs::path cache = libraries_dir(env) / "modrinth" / "osl" / mc;
  auto versions = modrinth::project_versions("osl", mc, "mod", "ornithe");
  if (!versions) {
    std::optional<fs::path> last;
    for (const FolderEntry& entry : list_folder(cache)) {
      if (entry.name.ends_with(".jar")) last = entry.path;
    }
    if (last) return *last;
    return versions.error();
  }
  for (const auto& version : *versions) {
    const modrinth::VersionFile* file = main_file(version);
    if (file == nullptr || !file->filename.ends_with(".jar") || !files::is_plain_name(file->filename) ||
        !has_sha1(*file)) {
      continue;
    }
    const fs::path jar = cache / file->filename;
    if (auto st = download_catalogue_file(env, *file, jar); !st) return st.error();
    return jar;
  }
  return dori::Error("No Ornithe Standard Libraries build for Minecraft " + mc);
}

dori::Status ensure_osl(const Env& env, const fs::path& mods_dir, const std::string& mc) {
  auto mods = folder_io::open_last_step(mods_dir, true);
  if (!mods) return mods.error();
  remove_entries(mods->get(), [](const std::string& e) { return e.starts_with(kLegacyFabricApiPrefix); });
  auto jar = osl_jar(env, mc);
  if (!jar) return jar.error();
  const std::string name = files::file_name_string(*jar);
  if (name.empty()) return dori::Error("no file name");
  remove_entries(mods->get(), [&](const std::string& e) { return is_osl_copy(e) && e != name; });
  if (same_size_file(mods->get(), name, *jar)) return dori::ok();
  return folder_io::copy_file_at(*jar, mods->get(), name);
}

// The newest Fabric API build for the version: Maven metadata first, the
// catalogue when the metadata cannot be had, then the builds already cached.
std::string choose_fabric_api(const Env& env, const launch::SupportedVersion& row) {
  const std::string& mc = row.mc_version;
  if (auto known = known_api_builds().find(mc)) return *known;
  std::string chosen = row.api_version;
  if (auto metadata =
          download::fetch(fabric_api_repository() + "maven-metadata.xml", kMetadataSeconds, kMetadataBytes)) {
    std::string_view rest = *metadata;
    constexpr std::string_view kOpen = "<version>";
    for (std::size_t at = rest.find(kOpen); at != std::string_view::npos; at = rest.find(kOpen)) {
      rest.remove_prefix(at + kOpen.size());
      const std::string_view piece = rest.substr(0, rest.find(kOpen));
      chosen = consider(chosen, piece.substr(0, piece.find("</version>")), mc);
    }
  } else {
    auto versions = modrinth::project_versions("fabric-api", mc, "mod", "fabric");
    if (versions) {
      for (const auto& version : *versions) {
        if (version.version_number) chosen = consider(chosen, *version.version_number, mc);
      }
    }
    if (!versions || chosen == row.api_version) {
      for (const FolderEntry& entry : list_folder(fabric_api_cache(env))) {
        const std::string jar = std::string(kFabricApiPrefix) + entry.name + ".jar";
        if (is_file_or_link(entry.path / jar)) chosen = consider(chosen, entry.name, mc);
      }
    }
  }
  known_api_builds().add(mc, chosen);
  return chosen;
}

// The Maven jar: a cache file already there is kept; a new one is checked
// against the checksum the repository publishes beside it.
dori::Status download_from_maven(const Env& env, const std::string& url, const fs::path& cache_file) {
  struct stat st{};
  if (::stat(cache_file.c_str(), &st) == 0) return dori::ok();
  return launch::detail::download_library(env, url, cache_file, std::nullopt, -1, {});
}

// The same build from the catalogue, into the same cache file.
dori::Status download_from_catalogue(const Env& env, const std::string& mc, const std::string& build,
                                     const fs::path& cache_file) {
  auto versions = modrinth::project_versions("fabric-api", mc, "mod", "fabric");
  if (!versions) return versions.error();
  for (const auto& version : *versions) {
    if (version.version_number != build) continue;
    const modrinth::VersionFile* file = main_file(version);
    if (file == nullptr) return dori::Error("no file");
    return download_catalogue_file(env, *file, cache_file);
  }
  return dori::Error("no version " + build);
}

dori::Status ensure_fabric_api(const Env& env, const fs::path& mods_dir, const launch::SupportedVersion& row) {
  auto mods = folder_io::open_last_step(mods_dir, true);
  if (!mods) return mods.error();
  const std::string& mc = row.mc_version;
  const std::string build = choose_fabric_api(env, row);
  const std::string file_name = std::string(kFabricApiPrefix) + build + ".jar";
  const fs::path cache_file = fabric_api_cache(env) / build / file_name;
  if (auto st = download_from_maven(env, fabric_api_repository() + build + "/" + file_name, cache_file); !st) {
    if (!download_from_catalogue(env, mc, build, cache_file)) return st;
  }

  // A newer build that someone else put there is kept.
  for (const std::string& name : folder_io::names(mods->get())) {
    const auto version = fabric_api_copy_version(name);
    const auto st = folder_io::stat_at(mods->get(), name, false);
    if (version && st && (S_ISREG(st->st_mode) || S_ISLNK(st->st_mode)) &&
        newer_api_version(build, *version, mc) != build) {
      return dori::ok();
    }
  }
  const bool current = same_size_file(mods->get(), file_name, cache_file);
  remove_entries(mods->get(), [&](const std::string& e) {
    return e != file_name && fabric_api_copy_version(e).has_value();
  });
  if (current) return dori::ok();
  return folder_io::copy_file_at(cache_file, mods->get(), file_name);
}

}  // namespace

namespace {

// Why a catalogue file is not downloaded: an address that is not http(s) or
// no SHA-1 to check it against; nothing when it may be.
std::optional<dori::Error> refusal(const modrinth::VersionFile& file) {
  if (!download::is_web_address(file.url)) {
    return dori::Error("Refusing to download " + launch::detail::clip(file.url) + ": not an http(s) address");
  }
  if (!has_sha1(file)) {
    return dori::Error("Refusing to download " + launch::detail::clip(file.url) + ": the catalogue gives no SHA-1");
  }
  return std::nullopt;
}

std::int64_t expected_size(const modrinth::VersionFile& file) {
  return file.size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
             ? -1
             : static_cast<std::int64_t>(file.size);
}

}  // namespace

dori::Status download_catalogue_file(const Env& env, const modrinth::VersionFile& file, const fs::path& path) {
  if (auto refused = refusal(file)) return *refused;
  return download::download_verified(env, file.url, path, file.hashes->sha1, expected_size(file));
}

dori::Status download_catalogue_file_at(const Env& env, const modrinth::VersionFile& file, int dir,
                                        const std::string& name) {
  if (auto refused = refusal(file)) return *refused;
  if (file.size == 0 || expected_size(file) < 0) {
    return dori::Error("Refusing to download " + launch::detail::clip(file.url) + ": the catalogue gives no size");
  }
  if (!files::is_plain_name(name)) return dori::Error("Refusing to download into " + name + ": not a plain file name");
  const download::Checksum sha1{download::Checksum::Kind::Sha1, *file.hashes->sha1};
  return download::download_checked_at(env, file.url, dir, name, sha1, expected_size(file));
}

std::vector<std::uint64_t> api_version_numbers(std::string_view text) {
  text = text.substr(0, text.find('+'));
  std::vector<std::uint64_t> out;
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view piece = text.substr(0, dot);
    std::uint64_t number = 0;
    const auto result = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    out.push_back(result.ec == std::errc() ? number : 0);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return out;
}

std::string newer_api_version(std::string_view current, std::string_view candidate, std::string_view mc_version) {
  const bool for_this_version = candidate.size() > mc_version.size() && candidate.ends_with(mc_version) &&
                                candidate[candidate.size() - mc_version.size() - 1] == '+';
  if (!for_this_version) return std::string(current);
  const auto have = api_version_numbers(current);
  const auto offered = api_version_numbers(candidate);
  for (std::size_t i = 0; i < std::max(have.size(), offered.size()); ++i) {
    const std::uint64_t a = i < have.size() ? have[i] : 0;
    const std::uint64_t b = i < offered.size() ? offered[i] : 0;
    if (a != b) return std::string(b > a ? candidate : current);
  }
  return std::string(current);
}

dori::Status ensure_loader_api(const Env& env, const fs::path& mods_dir, const launch::SupportedVersion& row) {
  if (row.legacy) return ensure_osl(env, mods_dir, row.mc_version);
  return ensure_fabric_api(env, mods_dir, row);
}

}  // namespace dori_core::mods
