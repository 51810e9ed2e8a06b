/*
 * Works out which library jars a game version needs and brings the missing ones into the shared
 * libraries folder. resolve_libraries merges the loader's and the version's lists into paths,
 * addresses, checksums and sizes, and apply_lwjgl_override can then swap one entry in that result.
 * download_libraries comes last: it counts the jars already in place and hands the rest to
 * workers. These workers share one DownloadProgress, whose counter is atomic.
 */
#include "dori/core/launch/libraries.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "dori/ascii.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/core/log.hpp"
#include "game_files.hpp"

namespace dori_core::launch {

namespace fs = std::filesystem;
using detail::member;
using detail::text_member;

namespace {

// These paths serve both as places below the libraries folder and as the end of the download
// address. The size belongs to the unsafe jar, so it has to change together with that path.
constexpr const char* kLwjglPath = "org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1.jar";
constexpr const char* kLwjglUnsafePath = "org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-unsafe.jar";
constexpr std::int64_t kLwjglUnsafeSize = 1062128;

fs::path libraries_root(const fs::path& game_data_dir) { return game_data_dir / "gamedata" / "libraries"; }

// Whether a rule's conditions hold for this system and these features.
bool rule_matches(const Json& rule, const Features& features) {
  if (const Json* os = member(rule, "os"); os && os->is_object()) {
    if (const std::string* name = text_member(os, "name"); name && *name != detail::kOsName) return false;
    if (const std::string* arch = text_member(os, "arch")) {
      const std::string a = dori::ascii::lower(*arch);
      // Only these names rule the entry out; another value, such as "x86_64", puts no limit on it.
      if (a == "x86" || a == "32" || a == "arm64" || a == "aarch64") return false;
    }
  }
  if (const Json* wanted = member(rule, "features"); wanted && wanted->is_object()) {
    for (const auto& [feature, value] : wanted->items()) {
      // A feature wanted as false matches when it is not in the set, and one wanted as true when
      // it is. A value that is not boolean makes the whole rule fail to match.
      if (!value.is_boolean() || value.get<bool>() != features.contains(feature)) return false;
    }
  }
  return true;
}

// Leaves out the version but keeps the classifier: "org.lwjgl:lwjgl:3.3.3:natives-linux" gives
// "org.lwjgl:lwjgl:natives-linux". Two versions of a library thus collide, while its main jar and
// its natives jar do not.
std::string dedup_key(const std::string& name, const std::vector<std::string_view>& parts) {
  if (parts.size() >= 4) return std::string(parts[0]) + ":" + std::string(parts[1]) + ":" + std::string(parts[3]);
  if (parts.size() >= 2) return std::string(parts[0]) + ":" + std::string(parts[1]);
  return name;
}

std::optional<std::string> sha1_of(const Json* holder) {
  const std::string* sha1 = text_member(holder, "sha1");
  return sha1 ? std::optional<std::string>(*sha1) : std::nullopt;
}

std::int64_t size_of(const Json* holder) { return detail::int64_of(member(holder, "size")).value_or(-1); }

void warn_refused(const std::string& name) {
  log_warn("[launch] library " + detail::clip(name) + " refused: its path would leave the libraries folder");
}

// One entry as a library, or nothing when it cannot be placed.
std::optional<Library> library_of(const Json& entry, const std::string& name,
                                  const std::vector<std::string_view>& parts, const fs::path& root) {
  const Json* artifact = member(member(entry, "downloads"), "artifact");
  if (artifact) {
    const std::string* path = text_member(artifact, "path");
    const std::string* url = text_member(artifact, "url");
    // An artifact that lacks its path or address drops the entry; there is no fallback to the
    // coordinates.
    if (!path || !url) return std::nullopt;
    auto relative = detail::contained_path(*path);
    if (!relative) {
      warn_refused(name);
      return std::nullopt;
    }
    return Library{root / *relative, *url, sha1_of(artifact), size_of(artifact)};
  }
  if (parts.size() < 3) return std::nullopt;
  // Without an artifact the path is built from group, name, version and optional classifier, and
  // the same relative path is appended to the repository address. Checksum and size are then read
  // from the entry itself.
  auto relative = detail::maven_path(parts[0], parts[1], parts[2], parts.size() >= 4 ? parts[3] : std::string_view{});
  if (!relative) {
    warn_refused(name);
    return std::nullopt;
  }
  return Library{root / *relative, detail::repository_base(entry) + *relative, sha1_of(&entry), size_of(&entry)};
}

}  // namespace

// The last matching rule decides. With "allow" for everyone followed by "disallow" for another
// system, the second does not match here and the result stays allowed. A non-empty list without
// any match denies, as does a matching rule whose action is missing or unknown.
bool rules_allow(const Json& rules, const Features& features) {
  if (!rules.is_array() || rules.empty()) return true;
  bool allowed = false;
  for (const Json& rule : rules) {
    if (!rule_matches(rule, features)) continue;
    const std::string* action = text_member(&rule, "action");
    allowed = action && *action == "allow";
  }
  return allowed;
}

std::vector<Library> resolve_libraries(const fs::path& game_data_dir, const Json& loader_libraries,
                                       const Json& version_libraries) {
  const fs::path root = libraries_root(game_data_dir);
  std::vector<Library> out;
  std::unordered_set<std::string> keys;
  // The loader's list goes first because the first entry with a key wins, so its version of a
  // library replaces the one the game version names.
  for (const Json* list : {&loader_libraries, &version_libraries}) {
    if (!list->is_array()) continue;
    for (const Json& entry : *list) {
      const Json* rules = member(entry, "rules");
      if (rules && !rules_allow(*rules)) continue;
      const std::string* name = text_member(&entry, "name");
      if (!name) continue;
      // Such an entry offers only native bundles and no jar of its own, so there is nothing to
      // place.
      if (member(entry, "natives") && !member(member(entry, "downloads"), "artifact")) continue;
      const auto parts = detail::split_coordinates(*name);
      std::string key = dedup_key(*name, parts);
      if (keys.contains(key)) continue;
      auto library = library_of(entry, *name, parts, root);
      if (!library) continue;
      // The key is recorded only once the library could be placed, so an unusable entry does not
      // block a later usable one with the same key.
      keys.insert(std::move(key));
      out.push_back(std::move(*library));
    }
  }
  return out;
}

void apply_lwjgl_override(std::vector<Library>& libraries, const fs::path& game_data_dir) {
  const fs::path root = libraries_root(game_data_dir);
  const fs::path original = root / kLwjglPath;
  for (Library& library : libraries) {
    // Compares the full path, so only this one version without a classifier is swapped. It must
    // therefore run on resolved libraries and before they are downloaded.
    if (library.path != original) continue;
    library.path = root / kLwjglUnsafePath;
    library.url = endpoints::current().libraries + "/" + kLwjglUnsafePath;
    library.size = kLwjglUnsafeSize;
    // Checked against the checksum the library repository publishes beside it.
    library.sha1.reset();
  }
}

void DownloadProgress::add(std::uint64_t bytes) {
  // fetch_add returns the value before the addition, so adding bytes again gives the count
  // including this call, even when several workers report at once.
  const std::uint64_t done = done_.fetch_add(bytes) + bytes;
  if (listener_ == nullptr) return;
  // An unknown total of 0 is replaced by 1 to avoid dividing by zero; 500 bytes then give 500,
  // capped to 1.0 below.
  const double fraction = static_cast<double>(done) / static_cast<double>(total_ == 0 ? 1 : total_);
  listener_->progress(std::min(fraction, 1.0));
  listener_->bytes(done, total_);
}

dori::Status download_libraries(const std::vector<Library>& libraries, const Env& env, DownloadProgress& progress) {
  // Jars already in place are sorted out here: the workers would spend more
  // on waking up than on a status each.
  const fs::path root = libraries_root(env.game_data_dir);
  const auto root_fd = folder_io::open(root);
  std::vector<std::size_t> missing;
  std::uint64_t found = 0;
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    const Library& library = libraries[i];
    std::optional<std::uint64_t> size;
    // If the libraries folder cannot be opened, as before a first download, every library ends up
    // in missing.
    if (root_fd) size = detail::library_in_place(env, root_fd->get(), root, library.path, library.sha1, library.size);
    if (size) {
      found += *size;
    } else {
      missing.push_back(i);
    }
  }
  // Jars already in place count as progress at once, in a single report before the workers start.
  if (found > 0) progress.add(found);
  const download::Progress report = [&progress](std::uint64_t bytes) { progress.add(bytes); };
  return download::run_workers(missing.size(), [&](std::size_t i) {
    // The worker's index counts within missing, which holds positions in libraries; with missing =
    // {2, 5}, worker item 1 is library 5.
    const Library& library = libraries[missing[i]];
    return detail::download_library(env, library.url, library.path, library.sha1, library.size, report);
  });
}

}  // namespace dori_core::launch
