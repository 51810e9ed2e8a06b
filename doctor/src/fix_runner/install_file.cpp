/*
 * Places the main file of a catalogue version in the profile's mods folder, records it as
 * installed and moves the file it replaces to the backups. The order matters: the old file is put
 * away only after the new one has been downloaded, so a failed download leaves the profile with
 * what it had. install_mod calls this without a replaced file, update_mod with the one it located.
 */
#include "catalogue_file.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/doctor/action.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/fix_runner/catalogue.hpp"
#include "dori/doctor/fix_runner/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/utf8.hpp"

namespace dori_doctor::fix_runner {
namespace {

using dori_core::instance::ContentKind;
using dori_core::instance::InstalledAsset;

// Joins the project's descriptive fields with the version's id and number. The filename is what
// update_mod later matches to find the record again.
InstalledAsset record_of(const dori_core::modrinth::Project& project, const ProjectVersion& version,
                         const dori_core::modrinth::VersionFile& file) {
  InstalledAsset record;
  record.project_id = project.id;
  record.version_id = version.id;
  record.filename = file.filename;
  record.title = project.title;
  record.description = project.description;
  record.icon_url = project.icon_url;
  record.version_number = version.version_number;
  record.project_type = "mod";
  return record;
}

}  // namespace

dori::Status install_version_file(const Context& context, const dori_core::instance::Instance& profile,
                                  const ProjectVersion& version, const std::optional<fs::path>& replaced) {
  const dori_core::modrinth::VersionFile* file = main_file(version);
  if (file == nullptr) return dori::Error("the version has no file");
  // Only a plain jar name in the mods folder, from a web address, checked
  // against the catalogue's digest and size before it is placed.
  const auto checksum = file_checksum(*file);
  if (!checksum || file->size == 0 || !dori_core::files::is_plain_name(file->filename) ||
      !file->filename.ends_with(".jar") || !dori_core::download::is_web_address(file->url)) {
    return dori::Error("the version has no usable file");
  }
  const std::string id = profile.id.value_or("null");
  const fs::path& data = context.data_dir();
  const fs::path profile_dir = dori_core::instance::dir(data, id);
  // The mods folder is made when missing and opened once, never through a
  // link: the file lands in the folder that was checked.
  auto mods = dori_core::folder_io::open_last_step(dori_core::instance::mods_dir(data, id), true);
  if (!mods) return mods.error();
  // A failure returns before any record is written or the old file is moved.
  if (auto fetched = context.catalogue->download(*context.env, file->url, mods->get(), file->filename, *checksum,
                                                 static_cast<std::int64_t>(file->size));
      !fetched) {
    return fetched;
  }

  // If the project can't be fetched, the file stays in place without a record and the install
  // still succeeds; update_mod can then identify the file by its hash.
  if (auto project = context.catalogue->project(version.project_id)) {
    auto recorded =
        dori_core::instance::record_installed_asset(data, id, ContentKind::Mod, record_of(*project, version, *file));
    if (!recorded) return recorded;
  }

  // With equal names the replaced path now names the downloaded file, and backing it up would take
  // the new file away.
  if (!replaced || dori::utf8::lossy(dori_core::files::file_name_string(*replaced)) == file->filename) {
    return dori::ok();
  }
  if (auto moved = back_up(profile_dir, *replaced); !moved) return moved;
  const std::string old_name = stripped_file_name(*replaced);
  // When a.jar replaces a.jar.disabled, both share the record key a.jar, and forgetting it would
  // drop the record just written.
  if (old_name == file->filename) return dori::ok();
  return dori_core::instance::forget_installed_asset(data, id, ContentKind::Mod, old_name);
}

}  // namespace dori_doctor::fix_runner
