/*
 * Flattens a JSON array of launch arguments into strings. Plain strings are taken directly,
 * objects only when their rules allow it, and both go through the same placeholder substitution;
 * elements of other kinds are skipped.
 */
#include "dori/core/launch/arguments.hpp"

#include "dori/core/json.hpp"
#include "game_files.hpp"

namespace dori_core::launch {

std::string substitute_placeholders(std::string_view text, const Substitutions& substitutions) {
  std::string out(text);
  for (const auto& [key, value] : substitutions) {
    const std::string placeholder = "${" + key + "}";
    // The search goes on behind the inserted value, so a value holding its own placeholder cannot
    // loop: with x set to "${x}1", "${x}" becomes "${x}1" and stops. Keys that come later are
    // still replaced inside it.
    for (std::size_t at = out.find(placeholder); at != std::string::npos; at = out.find(placeholder, at + value.size())) {
      out.replace(at, placeholder.size(), value);
    }
  }
  return out;
}

std::vector<std::string> expand_arguments(const Json& arguments, const Substitutions& substitutions,
                                          const Features& features) {
  std::vector<std::string> out;
  if (!arguments.is_array()) return out;
  for (const Json& element : arguments) {
    if (element.is_string()) {
      out.push_back(substitute_placeholders(element.get_ref<const std::string&>(), substitutions));
      continue;
    }
    if (!element.is_object()) continue;
    // An object without rules is kept.
    if (const Json* rules = detail::member(element, "rules"); rules && !rules_allow(*rules, features)) continue;
    const Json* value = detail::member(element, "value");
    if (value == nullptr) continue;
    // Values carry placeholders too ("--quickPlayMultiplayer ${quickPlayMultiplayer}").
    if (value->is_string()) {
      out.push_back(substitute_placeholders(value->get_ref<const std::string&>(), substitutions));
    } else if (value->is_array()) {
      for (const Json& item : *value) {
        if (item.is_string()) out.push_back(substitute_placeholders(item.get_ref<const std::string&>(), substitutions));
      }
    }
  }
  return out;
}

}  // namespace dori_core::launch
