#pragma once
// Questions the crash rules and the profile checks share about mods: which
// mod owns a class, which mod an id from a log names, whether an id is one of
// Fabric's own, how to name a mod known only by its id, whether shaders are
// on, and whether a jar is a Legacy Fabric build.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/modinfo/modinfo.hpp"

namespace dori_doctor::crash_analyzer {

class Match;

// Package prefix to the first active mod holding classes under it.
using OwnerMap = std::unordered_map<std::string, dori_core::modinfo::ModInfoPtr>;

// The product's own client mods ("dado-divovu", "veru-rozoze").
bool is_own_mod_id(const std::optional<std::string>& id);
// Enabled and of the usable Fabric kind.
bool is_active(const dori_core::modinfo::ModInfo& mod);
// Its id equals `name` or its provided ids hold it.
bool answers_to(const dori_core::modinfo::ModInfo& mod, std::string_view name);
// The first active mod that answers to `name`.
dori_core::modinfo::ModInfoPtr active_answering(const std::vector<dori_core::modinfo::ModInfoPtr>& mods,
                                                std::string_view name);

OwnerMap owner_map(const std::vector<dori_core::modinfo::ModInfoPtr>& mods);
dori_core::modinfo::ModInfoPtr owner_of_class(const OwnerMap& owners, std::string_view class_name);
// The first active mod answering to the match's group 1; none when that mod
// is one of the product's own.
dori_core::modinfo::ModInfoPtr blamed_mod(const std::vector<dori_core::modinfo::ModInfoPtr>& mods, const Match& match);
// ASCII letters and digits only, lower-cased.
std::string normalize_id(std::string_view text);
bool is_fabric_library_id(const std::optional<std::string>& id);
// "sodium-extra" -> "Sodium Extra", "fabric-api" -> "Fabric API".
std::string title_from_id(std::string_view id);
// Whether the profile's config/iris.properties turns a shader pack on.
bool shaders_enabled(const std::filesystem::path& data_dir, const dori_core::instance::Instance& profile);
bool is_legacy_build(const dori_core::instance::Instance& profile, const dori_core::modinfo::ModInfo& mod);

}  // namespace dori_doctor::crash_analyzer
