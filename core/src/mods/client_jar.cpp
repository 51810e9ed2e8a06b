/*
 * Finds, reads and writes client mod jars, which come from an updates cache in the data folder or
 * from the built-in resources. A look-up prefers the cached jar, but only outside dev mode and
 * when cache.properties shows it to be current for this launcher; otherwise it takes the built-in
 * one. The remaining helpers list a folder in a stable order and delete single entries through an
 * open folder descriptor.
 */
#include "dori/core/mods/client_jar.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"
#include "dori/core/folder_io.hpp"

namespace dori_core::mods {
namespace {

using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;

// cache.properties as the look-up reads it: "key=value" lines, trimmed, no
// escapes; the last pair of a key wins.
Pairs lenient_pairs(std::string_view text) {
  // The pairs are views into the given text, so that text must outlive them.
  Pairs pairs;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline: find then gives npos and the rest becomes empty, which
    // ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || line.front() == '!') continue;
    // Only the first '=' splits, so "a=b=c" gives the key "a" and the value "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    pairs.emplace_back(files::trim_java(line.substr(0, eq)), files::trim_java(line.substr(eq + 1)));
  }
  return pairs;
}

std::optional<std::string_view> value_of(const Pairs& pairs, std::string_view key) {
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    if (it->first == key) return it->second;
  }
  return std::nullopt;
}

// The error_code form reports a failed check as absent instead of throwing.
bool present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool cached_is_current(const Env& env, std::string_view name) {
  // A file that cannot be read as text counts as empty.
  auto text = files::read_file(gamejars_dir(env) / "cache.properties");
  const bool usable = text && dori::utf8::valid(*text);
  const Pairs pairs = lenient_pairs(usable ? std::string_view(*text) : std::string_view{});
  const std::string key = "jar." + std::string(name);
  // An exact match with the launcher version recorded for this jar settles it; an absent entry
  // never equals it.
  if (value_of(pairs, key + ".launcher") == std::string_view(env.launcher_version)) return true;
  // The jar's own version comes first, then the general "version", then "0". With "version=1.5"
  // and no entry for this jar, 1.5 is compared with the launcher's version.
  const std::string_view version = value_of(pairs, key).value_or(value_of(pairs, "version").value_or("0"));
  return compare_versions(version, env.launcher_version) >= 0;
}

}  // namespace

std::string client_jar_file_name(std::string_view mc_version) {
  return std::string(kClientJarPrefix) + std::string(mc_version) + ".jar";
}

fs::path gamejars_dir(const Env& env) { return files::data_dir(env) / "updates" / "gamejars"; }

fs::path builtin_jars_dir(const Env& env) { return env.resources_dir / "gamejars"; }

std::optional<fs::path> find_cached_client_jar(const Env& env, std::string_view name) {
  // The name becomes part of a path below, so one that is not plain finds nothing.
  if (!files::is_plain_name(name)) return std::nullopt;
  const std::string file = std::string(name) + ".jar";
  if (!env.dev) {
    fs::path cached = gamejars_dir(env) / file;
    if (present(cached) && cached_is_current(env, name)) return cached;
  }
  fs::path builtin = builtin_jars_dir(env) / file;
  if (present(builtin)) return builtin;
  return std::nullopt;
}

// An empty optional means there is no jar; an error means there is one that could not be read. A
// jar that vanishes between the look-up and the read counts as no jar.
dori::Result<std::optional<std::string>> cached_client_jar(const Env& env, std::string_view name) {
  auto path = find_cached_client_jar(env, name);
  if (!path) return std::optional<std::string>();
  auto bytes = read_jar(*path);
  if (!bytes) {
    if (bytes.error().code == std::errc::no_such_file_or_directory) return std::optional<std::string>();
    return bytes.error();
  }
  return std::optional<std::string>(std::move(*bytes));
}

// Unlike find_cached_client_jar, this neither asks whether the cached jar is current nor falls
// back to the built-in one.
std::optional<fs::path> client_jar_path(const Env& env, std::string_view name) {
  if (env.dev || !files::is_plain_name(name)) return std::nullopt;
  fs::path cached = gamejars_dir(env) / (std::string(name) + ".jar");
  if (!present(cached)) return std::nullopt;
  return cached;
}

dori::Result<std::string> read_jar(const fs::path& path) {
  // O_NONBLOCK keeps the open from waiting when the path is a FIFO without a writer.
  return folder_io::read_opened(dori::UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)), path.string(),
                                kMaxJarBytes);
}

dori::Status write_client_jar(const fs::path& mods_dir, std::string_view mc_version, const std::string& bytes) {
  auto mods = folder_io::open_last_step(mods_dir, true);
  if (!mods) return mods.error();
  return folder_io::write_at(mods->get(), client_jar_file_name(mc_version), bytes);
}

std::vector<FolderEntry> list_folder(const fs::path& folder) {
  std::vector<FolderEntry> out;
  files::DirEntries entries(folder);
  while (auto entry = entries.next()) out.push_back({dori::utf8::lossy(entry->file_name), entry->path()});
  // Different raw names can become the same text after the lossy conversion; the path then breaks
  // the tie, so the order does not depend on the directory.
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.path.native() < b.path.native();
  });
  return out;
}

dori::Status remove_file_or_link(int dir, const std::string& name) {
  // The entry itself is examined, not what a link points at, so a link is removed and its target
  // stays.
  const auto st = folder_io::stat_at(dir, name, false);
  if (!st) return dori::Error::from_errno();
  if (!S_ISREG(st->st_mode) && !S_ISLNK(st->st_mode)) return dori::Error(name + " is not a file");
  if (::unlinkat(dir, name.c_str(), 0) != 0) return dori::Error::from_errno();
  return dori::ok();
}

}  // namespace dori_core::mods
