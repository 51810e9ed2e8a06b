/*
 * Makes a second profile out of an existing one, under a freshly drawn id. The standard folders
 * come first, then the files of the content folders, then the icon, and the record is saved last,
 * so a half-filled copy has no instance.json yet. A failure in any of these steps except the icon
 * removes the new folder again.
 */
#include "dori/core/instance/duplicate.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "instance/content_files.hpp"

namespace dori_core::instance {
namespace {

// The extra keys a copy keeps: how the profile's game is confined and how
// its memory is reserved.
constexpr const char* kKeptKeys[] = {"sandbox", "reserveMemory", "lowMemory"};

// Stops at the first file that fails and leaves what is already copied; duplicate() clears it
// away.
dori::Status copy_content(const fs::path& source_dir, const fs::path& target_dir) {
  auto folders = content_files::list(source_dir, std::nullopt);
  if (!folders) {
    return dori::Error("Failed to copy " + source_dir.string() + " while duplicating profile").with_cause(folders.error());
  }
  for (const content_files::Folder& folder : *folders) {
    const fs::path target = target_dir / folder.name;
    for (const content_files::File& file : folder.files) {
      if (auto copied = folder_io::copy_beneath(folder.root(), file.relative, target); !copied) {
        return dori::Error("Failed to copy " + folder.path.string() + " while duplicating profile")
            .with_cause(copied.error());
      }
    }
  }
  return dori::ok();
}

// Takes over the listed fields only. An extra key outside kKeptKeys is dropped, and the creation
// time is the current one, not the source's; a clock before 1970 gives 0.
Instance copy_record(const Instance& source, std::string id, const std::string& name) {
  Instance copy;
  copy.id = std::move(id);
  copy.name = name;
  copy.mc_version = source.mc_version;
  copy.icon = source.icon;
  copy.ram_min_mb = source.ram_min_mb;
  copy.ram_max_mb = source.ram_max_mb;
  copy.extra_jvm_args = source.extra_jvm_args;
  copy.created_at_epoch_millis = dori::clock::now_millis();
  if (copy.created_at_epoch_millis < 0) copy.created_at_epoch_millis = 0;
  if (!source.extra.is_object()) return copy;
  for (const auto& [key, value] : source.extra.items()) {
    if (std::find(std::begin(kKeptKeys), std::end(kKeptKeys), key) != std::end(kKeptKeys)) copy.extra[key] = value;
  }
  return copy;
}

}  // namespace

dori::Result<Instance> duplicate(const fs::path& data_dir, const Instance& source, const std::string& name) {
  if (!source.id || !is_valid_id(*source.id)) return no_usable_id();
  auto id = new_profile_id();
  if (!id) return id.error();
  const fs::path source_dir = dir(data_dir, *source.id);
  const fs::path target_dir = dir(data_dir, *id);
  // Run on the spot, so every early return inside ends at the one cleanup below.
  const auto made = [&]() -> dori::Result<Instance> {
    if (auto st = ensure_dirs(data_dir, *id); !st) return st.error();
    if (auto st = copy_content(source_dir, target_dir); !st) return st.error();
    // lstat does not follow links, so a link named icon.png is not a regular file and is passed
    // over.
    if (struct stat st{}; ::lstat(icon_path(data_dir, *source.id).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      (void)folder_io::copy_beneath(source_dir, "icon.png", target_dir);
    }
    Instance copy = copy_record(source, *id, name);
    if (auto st = Instance::save(data_dir, copy); !st) return st.error();
    return copy;
  }();
  if (!made) (void)files::remove_tree(target_dir, false);
  return made;
}

}  // namespace dori_core::instance
