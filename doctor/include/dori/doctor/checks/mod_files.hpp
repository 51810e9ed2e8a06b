#pragma once
// Every problem a profile's own files prove without starting the game: mod
// files that are damaged, for another loader or not mods; duplicates;
// dependencies, breaks and conflicts that do not fit; server-only mods; and
// the content rules (other clients' mods, features the client mod has, cloak
// mods, clashing pairs, shaders, broken packs, memory).

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/doctor/diagnosis.hpp"
#include "dori/doctor/inventory.hpp"

namespace dori_doctor {
struct Context;
}

namespace dori_doctor::checks {

std::vector<diagnosis::Issue> mod_files(const Context& context, const Inventory& inventory);

// "fabric", "fabric-*" but "fabric-language-kotlin", and the client mods.
bool is_platform_id(std::string_view id);
// A requirement as shown: ">=1.2" reads "1.2 or newer", "~1.20.1" "1.20.1".
std::string requirement_text(const dori_core::Json& requirement);
action::Update update_action(const dori_core::modinfo::ModInfo& mod, std::string name, bool disable_if_none);

// How many active mods declare a dependency on each id.
using DependantCounts = std::unordered_map<std::string, std::size_t>;

// Appends at most one "breaks:" or "conflicts:" issue (`kind` is "breaks" or
// "conflicts").
void check_relation(std::vector<diagnosis::Issue>& issues, const std::vector<dori_core::modinfo::ModInfoPtr>& active,
                    const ProvidedMods& provided, const DependantCounts& dependants,
                    const dori_core::modinfo::ModInfoPtr& mod, const std::string& other,
                    const dori_core::Json& requirement, std::string_view kind);

}  // namespace dori_doctor::checks
