#pragma once
// The table-driven rules of the profile checks.

#include <vector>

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/doctor/diagnosis.hpp"

namespace dori_doctor {
struct Context;
struct Inventory;
}  // namespace dori_doctor

namespace dori_doctor::checks {

// Another launcher's client mod, or a feature the client mod already has.
void client_rules(const dori_core::modinfo::ModInfo& mod, std::vector<diagnosis::Issue>& issues);
// Cloak mods, clashing pairs, Iris and shader packs, broken resource packs,
// memory.
void profile_rules(const Context& context, const Inventory& inventory,
                   const std::vector<dori_core::modinfo::ModInfoPtr>& active, std::vector<diagnosis::Issue>& issues);

}  // namespace dori_doctor::checks
