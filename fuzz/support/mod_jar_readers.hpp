#pragma once
// Every reader the launcher runs over a mod jar, shared by the targets that
// feed it jars and metadata texts.

#include <filesystem>
#include <optional>
#include <string_view>

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/modpack/modpack.hpp"

namespace dori_fuzz {

// `path` holds `bytes`.
inline void read_mod_jar(const std::filesystem::path& path, std::string_view bytes) {
  namespace modinfo = dori_core::modinfo;
  (void)modinfo::read_fabric_mod_json(path, true);
  (void)modinfo::read_fabric_mod_value(path);
  (void)modinfo::read_other_metadata(path, std::nullopt);
  (void)modinfo::has_other_client_classes(path);
  (void)modinfo::read_nested_jar(path, true, bytes, 1);
  (void)dori_core::modpack::jar_mod_id(bytes);
}

}  // namespace dori_fuzz
