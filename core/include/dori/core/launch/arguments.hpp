#pragma once
// Argument arrays of version JSONs and loader profiles, and "${key}"
// placeholders in argument texts.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/launch/libraries.hpp"

namespace dori_core::launch {

// Placeholder keys and their values, applied in this order.
using Substitutions = std::vector<std::pair<std::string, std::string>>;

// Replaces every "${key}" of each entry in turn.
std::string substitute_placeholders(std::string_view text, const Substitutions& substitutions);

// The argument texts of a "jvm" or "game" array (anything else gives none):
// texts, and the "value" text or "value" array texts of objects whose rules
// allow them, with their placeholders replaced.
std::vector<std::string> expand_arguments(const Json& arguments, const Substitutions& substitutions,
                                          const Features& features);

}  // namespace dori_core::launch
