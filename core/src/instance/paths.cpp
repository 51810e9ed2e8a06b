/*
 * Names the folders and files of a profile below instances and makes its standard folders. The
 * path functions only join their parts and check nothing, so an id from outside must pass
 * is_valid_id before it is used in one.
 */
#include "dori/core/instance/paths.hpp"

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"

namespace dori_core::instance {

const char* folder_name(ContentKind kind) {
  switch (kind) {
    case ContentKind::Mod: return "mods";
    case ContentKind::ResourcePack: return "resourcepacks";
    case ContentKind::ShaderPack: return "shaderpacks";
  }
  return "mods";
}

// With an absolute id the / operator would drop the root altogether, and ".." would lead out of
// instances.
fs::path dir(const fs::path& root, const std::string& id) { return root / "instances" / id; }
fs::path logs_dir(const fs::path& root, const std::string& id) { return dir(root, id) / "logs"; }
fs::path mods_dir(const fs::path& root, const std::string& id) { return dir(root, id) / "mods"; }
fs::path content_dir(ContentKind kind, const fs::path& root, const std::string& id) {
  return dir(root, id) / folder_name(kind);
}
fs::path icon_path(const fs::path& root, const std::string& id) { return dir(root, id) / "icon.png"; }
fs::path resourcepacks_dir(const fs::path& root, const std::string& id) {
  return content_dir(ContentKind::ResourcePack, root, id);
}
fs::path shaderpacks_dir(const fs::path& root, const std::string& id) {
  return content_dir(ContentKind::ShaderPack, root, id);
}
fs::path saves_dir(const fs::path& root, const std::string& id) { return dir(root, id) / "saves"; }

dori::Status ensure_dirs(const fs::path& root, const std::string& id) {
  if (!is_valid_id(id)) return dori::Error("bad profile id");
  // The game may have put links in its folder: none is followed, and a
  // link standing where a folder goes is left as it is.
  fs::path base = dir(root, id);
  for (const char* sub : {"mods", "resourcepacks", "shaderpacks", "schematics", "config/worldedit/schematics", "logs"}) {
    auto made = folder_io::open_folder_beneath(base, sub, true);
    // Only the error for a link in the way is passed over and the loop goes on; any other ends it,
    // with the folders made so far left in place.
    if (!made && made.error().code != std::errc::too_many_symbolic_link_levels) return made.error();
  }
  return dori::ok();
}

// The one rule for ids; the installed lists also apply it to content file names.
bool is_valid_id(const std::string& id) {
  return files::is_plain_name(id);
}

dori::Error no_usable_id() { return dori::Error("This profile has no id"); }

}  // namespace dori_core::instance
