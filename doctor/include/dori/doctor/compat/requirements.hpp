#pragma once
// Version requirements of mods' depends, breaks and conflicts tables: whether
// one accepts a version, whether one mod refuses another, how versions are
// shown, and Fabric's wording of a requirement.

#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/doctor/diagnosis.hpp"

namespace dori_doctor::compat {

// Absent requirement or version: true. A list: any element's text matches
// (an empty list accepts). A scalar: its text matches. Anything else: true.
bool accepts(const dori_core::Json* requirement, const std::optional<std::string>& version);
// Whether `a`'s breaks (or else conflicts) entry for `b`'s id accepts `b`'s
// version.
bool refuses(const dori_core::modinfo::ModInfo& a, const dori_core::modinfo::ModInfo& b);
// The part before the first "+"; "null" for none.
std::string version_text(const std::optional<std::string>& version);
// A fix whose one Update moves the mod to the catalogue version "id:{}".
diagnosis::Fix version_fix(std::string label, const dori_core::modinfo::ModInfo& mod, const std::string& version_id,
                           std::string detail);
// ">={} <{}", ">={}" or the bare version from Fabric's report wording.
std::optional<std::string> range_from_fabric_text(std::string_view text);

}  // namespace dori_doctor::compat
