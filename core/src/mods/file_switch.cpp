/*
 * Switches content files on and off by renaming them with or without the disabled suffix, and
 * moves files to the profile's backups. Nothing is overwritten: a file that already has the wanted
 * name is first moved to backups under the content folder's name. The work is done relative to
 * open folder descriptors, which the overload taking a path opens itself.
 */
#include "dori/core/mods/file_switch.hpp"

#include <cerrno>
#include <vector>

#include "dori/core/folder_io.hpp"

namespace dori_core::mods {
namespace {

// A file appearing at the new name between the move aside and the rename
// is moved aside too, this many times at most.
constexpr int kMostTries = 3;

// A content folder opened with its profile folder: the profile's path as the
// caller names it, the content folder never through a link.
struct OpenContent {
  dori::UniqueFd profile;
  dori::UniqueFd content;
};

// The profile is taken to be the direct parent of the content folder.
dori::Result<OpenContent> open_content(const std::filesystem::path& folder) {
  auto profile = folder_io::open(folder.parent_path());
  if (!profile) return profile.error();
  auto content = folder_io::open_subfolder(profile->get(), folder.filename().native(), false);
  if (!content) return content.error();
  return OpenContent{std::move(*profile), std::move(*content)};
}

}  // namespace

// The disabled suffix stays with the extension: "a.jar.disabled" gives "a" and ".jar.disabled". A
// name whose only dot comes first, such as ".hidden", is all stem with an empty extension.
std::pair<std::string_view, std::string_view> backup_name_parts(std::string_view name) {
  std::string_view base = name;
  if (base.size() > kDisabledSuffix.size() && base.ends_with(kDisabledSuffix)) {
    base.remove_suffix(kDisabledSuffix.size());
  }
  const std::size_t dot = base.rfind('.');
  const std::size_t cut = dot == std::string_view::npos || dot == 0 ? base.size() : dot;
  return {name.substr(0, cut), name.substr(cut)};
}

std::string switched_name(std::string_view name, bool on) {
  // A name that is nothing but the suffix does not count as off, since switching it on would leave
  // an empty name.
  const bool off = name.size() > kDisabledSuffix.size() && name.ends_with(kDisabledSuffix);
  if (on) return std::string(off ? name.substr(0, name.size() - kDisabledSuffix.size()) : name);
  return off ? std::string(name) : std::string(name) + std::string(kDisabledSuffix);
}

dori::Result<std::string> switch_file(int profile, int folder, const std::string& folder_name, const std::string& name,
                                      bool on) {
  const std::string target = switched_name(name, on);
  if (target == name) return target;
  // Checked before the loop, so a missing source does not cause the file at the target name to be
  // moved away.
  if (!folder_io::stat_at(folder, name, false)) return dori::Error::from_errno();
  for (int tries = 0; tries < kMostTries; ++tries) {
    if (folder_io::rename_no_replace(folder, name.c_str(), folder, target.c_str()) == 0) return target;
    if (errno != EEXIST) return dori::Error::from_errno();
    const std::vector<std::string> backups = {"backups", folder_name};
    auto aside = folder_io::open_below(profile, backups, true);
    if (!aside) return aside.error();
    const auto [stem, ext] = backup_name_parts(target);
    // If the file in the way has gone by itself, the move reports that it does not exist, and the
    // rename is simply tried again.
    if (auto moved = folder_io::move_keeping_both(folder, target, aside->get(), stem, ext);
        !moved && moved.error().code != std::errc::no_such_file_or_directory) {
      return moved.error();
    }
  }
  // The target name was taken again on each try.
  return dori::Error::from_errno(EEXIST);
}

dori::Result<std::string> switch_file(const std::filesystem::path& folder, const std::string& name, bool on) {
  auto opened = open_content(folder);
  if (!opened) return opened.error();
  return switch_file(opened->profile.get(), opened->content.get(), folder.filename().native(), name, on);
}

dori::Result<std::string> move_to_backups(const std::filesystem::path& folder, const std::string& name) {
  auto opened = open_content(folder);
  if (!opened) return opened.error();
  const std::vector<std::string> backups = {"backups", folder.filename().native()};
  auto aside = folder_io::open_below(opened->profile.get(), backups, true);
  if (!aside) return aside.error();
  const auto [stem, ext] = backup_name_parts(name);
  return folder_io::move_keeping_both(opened->content.get(), name, aside->get(), stem, ext);
}

}  // namespace dori_core::mods
