/*
 * Finds out which installed launcher this process belongs to and whether a hop started it, from
 * the arguments or else from the running program's own path. It also names the folder for unpacked
 * versions and empties it.
 */
#include "dori/system/app_update/install.hpp"

#include <system_error>

#include "dori/core/env.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/system/app_update/native.hpp"

namespace dori_system::app_update {

namespace fs = std::filesystem;

InstallInfo install_of(const fs::path& exe, std::optional<std::string> hop) {
  const fs::path folder = exe.parent_path();
  std::error_code ec;
  // Without a manifest beside the program it is no installed launcher, and the result is empty,
  // hop version included.
  if (folder.empty() || !fs::is_regular_file(folder / kManifestName, ec)) return {};
  return InstallInfo{exe, std::move(hop)};
}

InstallInfo find_install(std::span<const std::string> args) {
  std::optional<std::string> hop;
  for (const std::string& arg : args) {
    if (arg.starts_with("--app-hop=")) {
      hop = arg.substr(10);
      break;
    }
  }
  for (const std::string& arg : args) {
    // This argument wins over the process's own path, because a hopped version runs from the
    // unpacked folder and not from the installation.
    if (arg.starts_with("--installed-exe=")) return InstallInfo{fs::path(arg.substr(16)), std::move(hop)};
  }
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return install_of(exe, std::move(hop));
}

fs::path native_dir(const dori_core::Env& env) { return dori_core::files::data_dir(env) / "launcher-native"; }

std::string native_package_suffix() { return std::string("-native-") + kPlatformName + ".zip"; }

// Without a version to keep, all folders go. Plain files such as current.txt and the markers stay.
void remove_unpacked_versions(const dori_core::Env& env, const std::optional<std::string>& keep) {
  dori_core::files::DirEntries entries(native_dir(env));
  while (auto entry = entries.next()) {
    std::error_code ec;
    if (!fs::is_directory(entry->path(), ec)) continue;
    if (keep && entry->file_name == *keep) continue;
    fs::remove_all(entry->path(), ec);
  }
}

}  // namespace dori_system::app_update
