#pragma once
// JSON values as the doctor reads them.

#include <optional>
#include <string>

#include "dori/core/json.hpp"

namespace dori_doctor {

// A string's text, "true"/"false", a number as the JSON writer prints it;
// nothing for null, arrays and objects.
std::optional<std::string> json_text(const dori_core::Json& value);

}  // namespace dori_doctor

namespace dori_doctor::json {

// The doctor's file form (doctor.json, installed-mods.json): two-space
// pretty text, then "&", "'", "<", "=", ">", U+2028 and U+2029 escaped.
std::string to_text(const dori_core::Json& value);

}  // namespace dori_doctor::json
