/*
 * Makes the mods folder, failing if that fails, then logs that the row's Minecraft version
 * launches without the jar and succeeds.
 */
#include "dori/core/files.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods.hpp"

namespace dori_core::mods {

dori::Status place_client_jar(const Env&, const fs::path& mods_dir, const launch::SupportedVersion& row) {
  if (auto st = files::create_dirs(mods_dir); !st) return st;
  log_info("No dado-divovu jar for Minecraft " + row.mc_version + " yet - launching without it");
  return dori::ok();
}

}  // namespace dori_core::mods
