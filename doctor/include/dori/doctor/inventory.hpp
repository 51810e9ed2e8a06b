#pragma once
// What a profile holds, taken fresh for every doctor run: its mods with their
// metadata, resource and shader packs, loader, renderer, installed-content
// records, memory limit and Java.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_doctor {

struct Context;

struct ResourcePack {
  std::filesystem::path path;
  std::string name;  // the file name without ".disabled"
  bool enabled = true;
  bool broken = false;  // never for a pack that is turned off
};

struct Inventory {
  dori_core::instance::Instance profile;
  // Sorted by path, bytewise.
  std::vector<dori_core::modinfo::ModInfoPtr> mods;
  std::vector<ResourcePack> resource_packs;
  std::vector<std::filesystem::path> shader_packs;
  std::string renderer;       // "vulkan" or "opengl"
  std::string fabric_loader;  // the loader version the profile runs
  // The installed-content records whose files are in the mods folder, one per
  // file name, in file order.
  std::vector<dori_core::instance::InstalledAsset> installed;
  std::optional<std::uint32_t> ram_max_mb;
  std::uint32_t java_major = 21;

  // The installed-content record of a mod file (".disabled" ignored).
  const dori_core::instance::InstalledAsset* installed_for(const std::filesystem::path& file) const;
  // The Minecraft version, or "null".
  std::string mc_version() const;
};

// Fails with "profile without id" or the supported-version lookup's error.
// Reads only regular files: links in the profile's folders are never
// followed.
dori::Result<Inventory> inventory(const dori_core::Env& env, const dori_core::instance::Instance& profile);

// The installed-content records whose files are still in the mods folder.
std::vector<dori_core::instance::InstalledAsset> read_installed(const std::filesystem::path& data_dir,
                                                                const std::string& profile_id);

// Id to version of everything the profile provides: "minecraft", "java",
// the loader and what its jar nests, every active mod with its provided ids
// and nested jars.
using ProvidedMods = std::unordered_map<std::string, std::string>;
ProvidedMods provided_mods(const Inventory& inventory, const Context& context);
void add_provided(ProvidedMods& table, const dori_core::modinfo::ModInfo& mod,
                  const std::optional<std::string>& fallback);

// The turned-off usable mods that answer to `id` (nested jars included).
std::vector<dori_core::modinfo::ModInfoPtr> mods_providing(const std::vector<dori_core::modinfo::ModInfoPtr>& mods,
                                                           const std::string& id);

// 16 hexadecimal digits that change with the version, renderer, memory
// limit, mod files and versions, and pack files of a profile.
std::string fingerprint(const Inventory& inventory);

}  // namespace dori_doctor
