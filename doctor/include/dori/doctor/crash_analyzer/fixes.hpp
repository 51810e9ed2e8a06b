#pragma once
// The standard fixes every rule and check builds on, and the issues read
// from Fabric's mod resolution report.

#include <string>
#include <string_view>
#include <vector>

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/doctor/diagnosis.hpp"

namespace dori_doctor {
struct Inventory;
}

namespace dori_doctor::crash_analyzer {

// "Update {}": the newest fitting version (turned off when there is none
// and `disable_if_none` is set).
diagnosis::Fix update_fix(const dori_core::modinfo::ModInfo& mod, bool disable_if_none);
// "Turn {} off".
diagnosis::Fix turn_off_fix(const dori_core::modinfo::ModInfo& mod);
// A graphics-API switch offered for a driver crash.
diagnosis::Fix other_api_fix(std::string label, std::vector<Action> actions);

// Appends an issue per line of Fabric's resolution report in `crash_text`:
// missing dependencies, wrong versions, incompatible mods.
void incompatible_mods(const Inventory& inventory, std::string_view crash_text, std::vector<diagnosis::Issue>& issues);

}  // namespace dori_doctor::crash_analyzer
